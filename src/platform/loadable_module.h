// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace laserpic::platform {

// Loads the shared module at `path` for the rest of the process (what it
// made may outlive any owner of a handle) and finds `symbol` in it. Null
// when either fails, with the system's reason in `why`, without the path
// that the caller's message names anyway.
void* loadModuleSymbol(const QString& path, const char* symbol, QString* why);

}  // namespace laserpic::platform
