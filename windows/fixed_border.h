// The border of the small windows: a dialog's title bar over a window of fixed size, without
// minimise and maximise buttons.
#pragma once

#include <QString>
#include <Qt>

namespace windows {

// A title and a close button (with the system menu that holds Close).
constexpr Qt::WindowFlags FixedBorder = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
// A title alone, for a window that its caller hides.
constexpr Qt::WindowFlags TitleOnlyBorder =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The width a window needs to show caption whole in its title bar: the caption in the bold title
// font, beside the window icon and the three buttons that some window managers draw on every
// dialog whatever it asks for.
int CaptionWidth(const QString& caption);

}  // namespace windows
