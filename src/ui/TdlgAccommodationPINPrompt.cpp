/*
 * Secret prompt with the accommodation PIN title and caption and its own object name.
 */
#include "TdlgAccommodationPINPrompt.h"

TdlgAccommodationPINPrompt::TdlgAccommodationPINPrompt(QWidget *AParent)
    : TdlgSecretPrompt(tr("Accommodation PIN"), tr("Enter the Accommodation PIN"), AParent) {
    setObjectName(QStringLiteral("dlgAccommodationPINPrompt"));
}
