// Test hooks: named points where a test makes the service's work fail, or the process end as in a crash, set
// by TAVIX_SERVICE_FAULT="<point>" or "<point>:exit" when the service starts. Unset, nothing happens.
#pragma once

class TServiceFaults {
public:
    // True when the point is set to fail; ends the process at once (no clean-up, like a crash) when set to
    // exit.
    static bool Hit(const char *APoint);
};
