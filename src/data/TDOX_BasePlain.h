// Base of the records exchanged as plain XML (payment configuration and replies): publishes the plain loads.
#pragma once

#include "data/TDOX_Base.h"

class TDOX_BasePlain : public TDOX_Base {
public:
    using TDOX_Base::TDOX_Base;

    using TDOX_Base::LoadFrom_File;
    using TDOX_Base::LoadFrom_Stream;
    using TDOX_Base::LoadFrom_String;
};
