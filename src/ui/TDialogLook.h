// The top band of the payment and event dialogs: product name, a description, the maker and the branding
// strip.
#pragma once

#include <QCoreApplication>

class QFrame;
class QLabel;
class QWidget;
class TBrandingStrip;
class TDO_ClientConfig;

class TDialogLook {
    Q_DECLARE_TR_FUNCTIONS(TDialogLook)

public:
    TDialogLook() = delete;

    // The header band: product name, the description in the middle, the maker at the right and the
    // customer's branding strip below. ADescription and ABrand receive the parts the dialog fills later.
    static QFrame *CreateTopBand(QWidget *AParent, QLabel **ADescription, TBrandingStrip **ABrand);
    // The configured banner on the strip; hidden when its text is empty.
    static void ApplyBranding(TBrandingStrip &AStrip, const TDO_ClientConfig &AConfig);
};
