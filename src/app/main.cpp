// Program entry of the desktop client: the command line, one instance, the user's language, the main
// window and the event loop.
#include "app/TSingleInstance.h"
#include "app/TTranslations.h"
#include "app/TfrmMain.h"
#include "data/TDO_ClientConfig.h"
#include "net/TAgent_Client_Base.h"
#include "ui/TFocusRing.h"
#include "util/TzovUtil_ApplicationVersion.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QIcon>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The desktop entry's name without ".desktop"; the desktop matches the window to its entry and icon by it.
constexpr auto DesktopFileName = "example.tavix.Corlan";

// --help and --version are answered before any window or display is needed. Every other argument is left
// alone: the program takes no options, its configuration is the configuration file.
bool AnswerCommandLine(int &AExitCode) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "main", "Create and pay for exam events, follow submissions and download answers; or, as a student, "
                "open an event, read its question and upload an answer.\n\nThe program takes no other "
                "options: it keeps its settings in Documents/Tavix/TavixCorlan.xml."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    (void)parser.parse(QCoreApplication::arguments()); // an unknown option is no error: it changes nothing
    // --help-all is Qt's longer help; the toolkit's own options are for the toolkit, so both print the same.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        AExitCode = EXIT_SUCCESS;
        return true;
    }
    if (parser.isSet(version)) {
        std::printf("tavix-corlan %s\n", qPrintable(TzovUtil_ApplicationVersion::Version_AsString()));
        AExitCode = EXIT_SUCCESS;
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("Tavix Corlan"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavix"));
    QCoreApplication::setApplicationVersion(TzovUtil_ApplicationVersion::Version_AsString());
    {
        // A core application reads the command line without a display; the widgets' one needs a display.
        QCoreApplication commandLine(argc, argv);
        int exitCode = EXIT_SUCCESS;
        if (AnswerCommandLine(exitCode))
            return exitCode;
    }

    QApplication App(argc, argv);
    TTranslations::Install(QLocale::system());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopFileName));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/example.tavix.Corlan-128.png")));

    // A second start on the same configuration brings the running window forward instead of running beside
    // it: two copies would overwrite each other's configuration file.
    TSingleInstance instance(TDO_ClientConfig::ConfigFolder());
    if (!instance.Claim())
        return EXIT_SUCCESS;
    TFocusRing::Install();

    auto MainWindow = std::make_unique<TfrmMain>();
    QObject::connect(&instance, &TSingleInstance::Activated, MainWindow.get(), [&MainWindow]() {
        // A modal dialog in front of the main window is what the user was working in.
        QWidget *front = QApplication::activeModalWidget();
        if (!front)
            front = MainWindow.get();
        if (front->isMinimized())
            front->showNormal();
        front->raise();
        front->activateWindow();
    });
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
