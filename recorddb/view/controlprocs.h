#pragma once
// What a data-bound panel does with each kind of control: empty it, show a
// field's bytes in it, and give the bytes it stores. Texts are 8-bit in the
// program's code page (every byte is one character and back); numbers are
// 32-bit little-endian.
//
// | kind                     | stored bytes                                  |
// |--------------------------|-----------------------------------------------|
// | edit, memo, combo box    | the text and a zero byte; memo lines joined   |
// |                          | by CR LF                                      |
// | rich edit                | its text as plain text, lines joined by CR LF |
// | radio group              | the index of the checked button, -1 for none  |
// | check box                | 0 unchecked, 1 checked, 2 grayed              |
// | list box                 | each selected row in ascending order, then -1 |
// | image                    | "bmp" or "ico" and the picture in that format;|
// |                          | nothing for an empty image                    |

#include <QByteArray>
#include <functional>

class QWidget;

namespace rdb {

using TClearProc = std::function<void(QWidget &control)>;
// False when the bytes do not fit the control; the panel then clears it.
using TLoadProc = std::function<bool(QWidget &control, const QByteArray &field)>;
using TStoreProc = std::function<QByteArray(QWidget &control)>;

struct TControlProcs {
  TClearProc clear;
  TLoadProc load;
  TStoreProc store;
};

TControlProcs TextControlProcs();
TControlProcs RichEditProcs();
TControlProcs RadioGroupProcs();
TControlProcs CheckBoxProcs();
TControlProcs ListBoxProcs();
// Storing a picture of any other class raises "unknown graphic class".
TControlProcs ImageProcs();

}  // namespace rdb
