// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace laserpic::ui {

// Application-wide look and manners: the program icon, the classic dialog
// font for every window, Russian texts in Qt's own dialogs, and no settings
// kept between runs, and text in outline fonts laid out in-process.
void setUpApplication();

}  // namespace laserpic::ui
