// Events and requests the transfer benchmarks share: an exam with a list of students who each upload once.
#pragma once

#include "../tests/net/TNetTestData.h"
#include "crypto/TzovCryptoTool.h"

#include <QBuffer>

namespace TBenchService {

// A student ID of the benchmark's list ("b000", "b001", ...).
inline QString StudentID(int AIndex) { return QStringLiteral("b%1").arg(AIndex, 3, 10, QLatin1Char('0')); }

// An open event whose AStudents listed students have no password and may each upload one file of up to
// AKilobyteLimit.
inline TDO_Event_Request EventRequest(const QString &AName, int AStudents, int AKilobyteLimit) {
    TDO_Event_Request request = TNetTestData::MakeEventRequest(AName, AKilobyteLimit, 1);
    request.Students().Entries().clear();
    for (int i = 0; i < AStudents; ++i) {
        auto entry = std::make_unique<TDO_Event_StudentEntry>();
        entry->SetID(StudentID(i));
        request.Students().AddEntry(std::move(entry));
    }
    return request;
}

// The container bytes a record travels as.
inline qsizetype WireSize(const TDOX_BaseQuenmark &ARecord) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ARecord.SaveTo_Stream(&buffer, TzovCryptoTool::NetworkStartCode());
    return buffer.data().size();
}

} // namespace TBenchService
