#pragma once
// The drawing kit's system services as the application answers them.
#include "OdRxSystemServices.h"

class CODASystemServices : public OdRxSystemServices
{
public:
    CODASystemServices();
};
