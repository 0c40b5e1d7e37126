/*
 * Turns the certificate name given by the deployment into a file path on this machine.
 */
#include "TDeploymentFiles.h"

#include "TavixDeployment.h"

#include <QDir>
#include <QStandardPaths>

QString TDeploymentFiles::PaymentTrustedCertificate() {
    const QString named = QString::fromUtf8(TavixDeployment::payment_trusted_certificate).trimmed();
    // An empty or absolute name is returned as is, and a relative one goes under the generic data
    // folder, or the home folder when that is unknown.
    if (named.isEmpty() || QDir::isAbsolutePath(named))
        return named;
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(named);
}
