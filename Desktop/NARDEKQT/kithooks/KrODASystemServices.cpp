#include "KrODASystemServices.h"

CODASystemServices::CODASystemServices() = default;
