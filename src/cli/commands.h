#pragma once

#include "cli.h"

// The subcommands, one file each; commands.cpp lists them.
namespace laserpic::cli {

Command convertCommand();
Command infoCommand();

}  // namespace laserpic::cli
