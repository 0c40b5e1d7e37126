// Program entry of the desktop client: the main window and the event loop.
#include "app/TTranslations.h"
#include "app/TfrmMain.h"
#include "net/TAgent_Client_Base.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThreadPool>

#include <cstdlib>
#include <memory>

int main(int argc, char *argv[]) {
    QApplication App(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavix Corlan"));
    QApplication::setOrganizationName(QStringLiteral("Tavix"));
    TTranslations::Install(QLocale::system());

    auto MainWindow = std::make_unique<TfrmMain>();
    MainWindow->show();
    const int Result = App.exec();
    MainWindow.reset();

    // A request or file read still under way must not outlive the objects it uses; when one does not end in
    // time it is left to the operating system and the process ends without further clean-up (the
    // application's own exit would wait for the thread pool without a limit).
    const QDeadlineTimer deadline(3000);
    if (!TAgent_Client_Base::WaitForAll(int(deadline.remainingTime())) ||
        !QThreadPool::globalInstance()->waitForDone(int(deadline.remainingTime())))
        std::_Exit(Result);
    return Result;
}
