// Keeps one running program per user and configuration folder: a later start hands over to the first.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // AConfigFolder names the configuration the instance works on; two folders never share an instance.
    explicit TSingleInstance(const QString &AConfigFolder, QObject *AParent = nullptr);
    ~TSingleInstance() override;

    // True when this process is now the one instance (it listens for later starts); false when another one
    // runs and has been asked to come forward, so this process should end.
    bool Claim();

    // The local socket's full path: in the user's runtime folder, named after the configuration folder.
    static QString ServerName(const QString &AConfigFolder);

signals:
    // A later start asked this instance to show its window.
    void Activated();

private:
    bool AskRunningInstance();
    void Accept();

    QString FServerName;
    std::unique_ptr<QLocalServer> FServer;
};
