// Must not compile: a record that is only ever read under a start code, loaded plain through its base.
#include "data/TDO_Event.h"

bool LoadPlainThroughBase(TDO_Event &AEvent, const QByteArray &AText) {
#if defined(PLAIN_LOAD_CASE_qualified)
    return AEvent.TDOX_Base::LoadFrom_String(AText);
#else
    return static_cast<TDOX_Base &>(AEvent).LoadFrom_String(AText);
#endif
}
