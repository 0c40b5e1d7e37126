/*
 * Builds the dialogs' header band from TUiStyle parts and fills a branding strip from the client
 * configuration. CreateTopBand hands back the description label and the strip through its
 * out-parameters, so the dialog can fill them later, and ApplyBranding does the strip's filling.
 */
#include "TDialogLook.h"

#include "data/TDO_ClientConfig.h"
#include "ui/TBrandingStrip.h"
#include "ui/TUiStyle.h"

#include <QColor>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>

QFrame *TDialogLook::CreateTopBand(QWidget *AParent, QLabel **ADescription, TBrandingStrip **ABrand) {
    QGridLayout *bandLayout = nullptr;
    QFrame *band = TUiStyle::CreateHeaderBand(AParent, QMargins(14, 10, 14, 8), &bandLayout);
    QLabel *logo = TUiStyle::CreateHeaderLabel(tr("Tavix"), band, 1.6, true);
    QLabel *description = TUiStyle::CreateHeaderLabel(QString(), band, 1.15, true);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    description->setTextFormat(Qt::PlainText);
    QLabel *maker = TUiStyle::CreateHeaderLabel(tr("by Tavix"), band, 0.8, false, TUiColor::HeaderMakerText);
    maker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *brand = new TBrandingStrip(band);
    brand->setObjectName(QStringLiteral("rectBrand"));
    // Row 0 holds the logo, description and maker; the strip spans all three columns of row 1 and
    // is pinned to the bottom left.
    bandLayout->addWidget(logo, 0, 0);
    bandLayout->addWidget(description, 0, 1);
    bandLayout->addWidget(maker, 0, 2);
    bandLayout->addWidget(brand, 1, 0, 1, 3, Qt::AlignLeft | Qt::AlignBottom);
    // Only the middle column stretches, so the description takes the spare width while the logo
    // and maker keep their natural size.
    bandLayout->setColumnStretch(1, 1);
    // Either out-parameter may be null when the caller has no use for that part.
    if (ADescription)
        *ADescription = description;
    if (ABrand)
        *ABrand = brand;
    return band;
}

void TDialogLook::ApplyBranding(TBrandingStrip &AStrip, const TDO_ClientConfig &AConfig) {
    const TDO_ClientConfig_Branding &brand = AConfig.Brand();
    // Stored colours are AARRGGBB, which is QRgb's layout.
    AStrip.SetStrip(QColor::fromRgba(brand.Rect_FillColor()), QColor::fromRgba(brand.Rect_StrokeColor()),
                    QColor::fromRgba(brand.Label_ForeColor()), brand.Label_Text());
}
