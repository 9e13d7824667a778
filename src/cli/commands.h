#pragma once

#include <QStringList>

// The subcommands' entry points; commands.cpp lists them.
namespace laserpic::cli {}  // namespace laserpic::cli
