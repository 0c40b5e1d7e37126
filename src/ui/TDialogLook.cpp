#include "TDialogLook.h"

#include "data/TDO_ClientConfig.h"
#include "ui/TBrandingStrip.h"
#include "ui/THeaderBand.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

QFrame *TDialogLook::CreateTopBand(QWidget *AParent, QLabel **ADescription, TBrandingStrip **ABrand) {
    QGridLayout *bandLayout = nullptr;
    auto *band = THeaderBand::Create(AParent, QMargins(14, 10, 14, 8), &bandLayout);
    auto *logo = THeaderBand::CreateLabel(tr("Tavix"), band, 1.6, true, "white");
    auto *description = THeaderBand::CreateLabel(QString(), band, 1.15, true, "white");
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    description->setTextFormat(Qt::PlainText);
    auto *maker = THeaderBand::CreateLabel(tr("by Tavix"), band, 0.8, false, "#B0B0B0");
    maker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *brand = new TBrandingStrip(band);
    brand->setObjectName(QStringLiteral("rectBrand"));
    bandLayout->addWidget(logo, 0, 0);
    bandLayout->addWidget(description, 0, 1);
    bandLayout->addWidget(maker, 0, 2);
    bandLayout->addWidget(brand, 1, 0, 1, 3, Qt::AlignLeft | Qt::AlignBottom);
    bandLayout->setColumnStretch(1, 1);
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

void TDialogLook::ApplyMainButtonFace(QPushButton *AButton) {
    AButton->setStyleSheet(
        QStringLiteral("QPushButton { background: #678BC7; color: white; border: 1px solid #4F6FA5;"
                       " border-radius: 3px; padding: 5px 18px; }"
                       "QPushButton:disabled { background: #D3D3D3; color: #808080;"
                       " border-color: #B0B0B0; }"));
}

void TDialogLook::SetLabelColor(QLabel *ALabel, const QColor &AColor) {
    QPalette pal = ALabel->palette();
    pal.setColor(QPalette::WindowText, AColor.isValid() ? AColor : QPalette().color(QPalette::WindowText));
    ALabel->setPalette(pal);
}

TActionBacking::TActionBacking(QPushButton *AButton, QWidget *AParent) : QFrame(AParent), FButton(AButton) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    AButton->setParent(this);
    layout->addWidget(AButton);
    AButton->installEventFilter(this);
}

QColor TActionBacking::CurrentColor() const {
    return FButton && FButton->isEnabled() ? TDialogLook::ActionEnabledColor()
                                           : TDialogLook::ActionDisabledColor();
}

bool TActionBacking::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AWatched == FButton && AEvent->type() == QEvent::EnabledChange)
        update();
    return QFrame::eventFilter(AWatched, AEvent);
}

void TActionBacking::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CurrentColor());
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
}
