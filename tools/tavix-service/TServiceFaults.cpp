/*
 * Fails or ends the process at a named test point, as set by TAVIX_SERVICE_FAULT; with ":exit" the
 * process quits at once with status 3.
 */
#include "TServiceFaults.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

bool TServiceFaults::Hit(const char *APoint) {
    // This is read once, at the first call, so later changes to the environment are never seen.
    static const QByteArray Setting = qgetenv("TAVIX_SERVICE_FAULT");
    if (Setting.isEmpty())
        return false;
    const qsizetype Colon = Setting.indexOf(':');
    const QByteArray Point = Colon < 0 ? Setting : Setting.left(Colon);
    if (Point != APoint)
        return false;
    if (Colon >= 0 && Setting.mid(Colon + 1) == "exit") {
        std::fprintf(stderr, "tavix-service: ended at the test point %s\n", APoint);
        ::_exit(3);
    }
    return true;
}
