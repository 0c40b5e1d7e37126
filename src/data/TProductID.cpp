/*
 * Converts product IDs to and from their display texts and gives each billable product a default
 * charge description.
 */
#include "TProductID.h"

QString ProductID_ToString(TProductID AValue) {
    switch (AValue) {
    case TProductID::pidAny:
        return QStringLiteral("Any");
    case TProductID::pidCreateEvent:
        return QStringLiteral("Create Event");
    case TProductID::pidUploadFile:
        return QStringLiteral("Upload File");
    case TProductID::pidNone:
        break;
    }
    return QStringLiteral("None");
}

// Matches the three named texts ignoring case; "None" or any other text gives pidNone, so every
// value survives a round trip.
TProductID ProductID_FromString(const QString &AValue) {
    for (TProductID v : {TProductID::pidAny, TProductID::pidCreateEvent, TProductID::pidUploadFile})
        if (AValue.compare(ProductID_ToString(v), Qt::CaseInsensitive) == 0)
            return v;
    return TProductID::pidNone;
}

// pidAny and pidNone have no description and give an empty text.
QString ProductID_DefaultDescription(TProductID AValue) {
    switch (AValue) {
    case TProductID::pidCreateEvent:
        return QStringLiteral("Tavix Event Fee");
    case TProductID::pidUploadFile:
        return QStringLiteral("Tavix Upload Fee");
    default:
        return {};
    }
}
