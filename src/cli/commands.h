// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli.h"

// The subcommands, one file each; commands.cpp lists them.
namespace laserpic::cli {

Command convertCommand();
Command infoCommand();
Command uploadCommand();
Command programCommand();
Command modeCommand();
Command portsCommand();
Command textCommand();
Command traceCommand();
Command mergeCommand();
Command transformCommand();
Command previewCommand();

}  // namespace laserpic::cli
