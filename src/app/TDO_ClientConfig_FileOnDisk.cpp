#include "TDO_ClientConfig_FileOnDisk.h"

#include "crypto/TzovCryptoTool.h"
#include "util/TPrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

TDO_ClientConfig_FileOnDisk::TDO_ClientConfig_FileOnDisk(const QString &AFilename, const QString &AFolder)
    : FConfig(std::make_unique<TDO_ClientConfig>()),
      FFolder(AFolder.isEmpty() ? TDO_ClientConfig::ConfigFolder() : AFolder), FFilename(AFilename),
      FEncryptionKey(TzovCryptoTool::ConfigurationStartCode()) {
    FConfig->OnChanged = [this](TDOX_Base *) {
        if (FAutoSave)
            Save();
    };
}

bool TDO_ClientConfig_FileOnDisk::Load() {
    if (FFilename.isEmpty())
        return false;
    bool result = false;
    const QString path = FQFilename();
    if (QFile::exists(path)) {
        result = FConfig->LoadFrom_File(path, FEncryptionKey);
        if (!result) {
            // A plain file is accepted; the empty key makes the next save write it encrypted.
            result = FConfig->LoadFrom_File(path, QString());
            if (result)
                FEncryptionKey.clear();
        }
    }
    FConfig->SetCouponServerBaseURL(QString());
    return result;
}

bool TDO_ClientConfig_FileOnDisk::Save(QString *AError) {
    const auto fail = [AError](const QString &AReason) {
        if (AError)
            *AError = AReason;
        return false;
    };
    if (FFilename.isEmpty())
        return fail(tr("No configuration file is named."));
    QString startCode = FEncryptionKey;
    if (startCode.isEmpty() && FAlwaysEncrypt)
        startCode = TzovCryptoTool::ConfigurationStartCode();
    // The file holds the customer ID and the billing address: only its owner may read it or its folder.
    if (!TPrivateFiles::MakeFolder(FFolder))
        return fail(tr("The folder %1 could not be created or made private.").arg(FFolder));
    // Through a temporary file in the same folder, so a failed save never destroys the previous file.
    QSaveFile file(FQFilename());
    if (!file.open(QIODevice::WriteOnly) || !TPrivateFiles::Restrict(&file) ||
        !FConfig->SaveTo_Stream(&file, startCode)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(tr("%1 could not be written: %2").arg(FQFilename(), reason));
    }
    if (!file.commit())
        return fail(tr("%1 could not be written: %2").arg(FQFilename(), file.errorString()));
    // The file now is what the next load must read.
    FEncryptionKey = startCode;
    return true;
}
