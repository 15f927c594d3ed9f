// Testing a door without a modem or a BBS: the scripted platform.
#pragma once

#include "platform/scripted.h"
#include "vantra/vantra.h"
