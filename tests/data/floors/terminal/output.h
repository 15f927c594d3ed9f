// The terminal module the relative include below names.
#pragma once
