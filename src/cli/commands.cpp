// SPDX-License-Identifier: GPL-3.0-or-later
// The table of subcommands. Each lives in a file of its own.
#include "commands.h"

#include "cli.h"

namespace laserpic::cli {

const QList<Command>& commands() {
  static const QList<Command> table = {convertCommand(), infoCommand(),     uploadCommand(), programCommand(),
                                       modeCommand(),    portsCommand(),    textCommand(),   traceCommand(),
                                       mergeCommand(),   transformCommand(), previewCommand()};
  return table;
}

}  // namespace laserpic::cli
