/*
 * Creates folders and narrows the rights of a folder or an open file to its owner, through Qt's
 * permission flags; both functions report failure only as false.
 */
#include "TPrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>

bool TPrivateFiles::MakeFolder(const QString &AFolder) {
    // mkpath also succeeds on a folder that already exists, so its rights are set again on every
    // call.
    if (AFolder.isEmpty() || !QDir().mkpath(AFolder))
        return false;
    return QFile::setPermissions(AFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser | QFileDevice::ExeUser);
}

bool TPrivateFiles::Restrict(QIODevice *AFile) {
    // The cast gives null for a device that is not a file device, and then the result is false
    // with no rights changed.
    auto *file = qobject_cast<QFileDevice *>(AFile);
    return file && file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadUser | QFileDevice::WriteUser);
}
