// Folders and files only their owner may read: the configuration file and the receipts.
#pragma once

#include <QString>

class QIODevice;

class TPrivateFiles {
public:
    TPrivateFiles() = delete;

    // Creates AFolder with its missing parents and makes AFolder itself (not its parents) owner-only, 0700,
    // also when it already existed. False when it cannot be created or restricted.
    static bool MakeFolder(const QString &AFolder);
    // Makes an open file device owner-only, 0600. Called on a QSaveFile before its commit, the file never
    // appears under its name with wider rights, whatever rights an older file of that name had.
    static bool Restrict(QIODevice *AFile);
};
