// Files the deployment names, resolved on this machine; shared by the desktop program and the local service.
#pragma once

#include <QString>

class TDeploymentFiles {
public:
    TDeploymentFiles() = delete;

    // The certificate clients trust for the card processor's address: as the deployment names it when
    // absolute, else inside the user's data folder; empty when the deployment names none (a real processor's
    // certificate chains to the system's authorities).
    static QString PaymentTrustedCertificate();
};
