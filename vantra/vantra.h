// VANTRA: the door library. A door includes this one header, installs a
// platform (PosixPlatform in main, ScriptedPlatform in tests) and calls
// InitDoor first.
#pragma once

#include "platform/platform.h"
#include "platform/video.h"
#include "session/clock.h"
#include "session/door_state.h"
#include "session/exit.h"
#include "session/files.h"
#include "session/init.h"
#include "session/keys.h"
#include "session/serial.h"
#include "session/text.h"
#include "sysop/chat.h"
#include "sysop/status_line.h"
#include "sysop/sysop_keys.h"
#include "terminal/color.h"
#include "terminal/cursor.h"
#include "terminal/driver.h"
#include "terminal/file_display.h"
#include "terminal/music.h"
#include "terminal/output.h"
#include "widgets/dialog.h"
#include "widgets/input.h"
#include "widgets/screen_save.h"
#include "widgets/video_rect.h"
#include "widgets/window.h"
