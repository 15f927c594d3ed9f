// An input-floor header, named with angle brackets from below.
#pragma once
