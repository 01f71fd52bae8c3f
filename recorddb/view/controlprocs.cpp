/*
 * Supplies the clear, load and store procedures for each kind of bound control, turning a field's
 * bytes into control state and back. Each kind has three free functions, bundled into a
 * TControlProcs by the factories at the end. The view calls load with a field's bytes and clear
 * when load returns false or throws. Numbers pass through le32 and readLe32 as 32-bit
 * little-endian values, and multi-line text passes through memoText and setMemoText. Most
 * procedures reach their widget by static_cast, so they must only be given the control class they
 * were registered for.
 */
#include "recorddb/view/controlprocs.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <optional>
#include <stdexcept>

#include "platform/text.h"
#include "recorddb/engine/include/rdb.h"
#include "recorddb/view/imagecontrol.h"
#include "recorddb/view/memotext.h"
#include "recorddb/view/radiogroup.h"

namespace rdb {
namespace {

// Emits the low byte first by shifting 0, 8, 16 and 24 bits, so 258 becomes 02 01 00 00 and -1
// becomes four 0xFF bytes; going through quint32 keeps the shifts defined for negative values.
QByteArray le32(qint32 value) {
  const auto v = quint32(value);
  QByteArray bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes.append(char((v >> shift) & 0xFF));
  return bytes;
}

// The 32-bit value at pos, or none when fewer than four bytes are left.
std::optional<qint32> readLe32(const QByteArray &field, qsizetype pos) {
  // The difference is also negative when pos lies past the end, so that case returns none too.
  if (field.size() - pos < 4) return std::nullopt;
  quint32 v = 0;
  // Builds the value from the byte at pos+3 down to pos: 02 01 00 00 gives 0x102 = 258. The quint8
  // cast stops a negative char from sign-extending into the upper bits.
  for (int i = 3; i >= 0; --i) v = v << 8 | quint8(field[pos + i]);
  return qint32(v);
}

// --- Edits, memos and combo boxes ---

QString controlText(QWidget &control) {
  // Any other widget yields an empty text, so storeText writes just the zero byte for it.
  if (auto *edit = qobject_cast<QLineEdit *>(&control)) return edit->text();
  if (auto *memo = qobject_cast<QPlainTextEdit *>(&control)) return memoText(*memo);
  if (auto *combo = qobject_cast<QComboBox *>(&control)) return combo->currentText();
  return {};
}

// A combo box without an edit shows only its own entries.
bool setControlText(QWidget &control, const QString &text) {
  // Returns false only for a non-editable combo box that lacks the text; other widget kinds are
  // left alone and still report true.
  if (auto *edit = qobject_cast<QLineEdit *>(&control)) {
    edit->setText(text);
  } else if (auto *memo = qobject_cast<QPlainTextEdit *>(&control)) {
    setMemoText(*memo, text);
  } else if (auto *combo = qobject_cast<QComboBox *>(&control)) {
    if (combo->isEditable()) {
      combo->setEditText(text);
    } else {
      // Exact and case-sensitive, so "abc" does not select an entry "ABC".
      const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
      if (index < 0) return false;
      combo->setCurrentIndex(index);
    }
  }
  return true;
}

// Combo boxes get no current entry instead of an empty text, because setControlText("") fails on a
// non-editable combo box that has no empty entry.
void clearText(QWidget &control) {
  if (auto *combo = qobject_cast<QComboBox *>(&control)) {
    combo->setCurrentIndex(-1);
    if (combo->isEditable()) combo->clearEditText();
    return;
  }
  setControlText(control, QString());
}

// An empty field does not fit. The text ends at the first zero byte, or at the field's end if
// there is none: "ab\0cd" shows "ab".
bool loadText(QWidget &control, const QByteArray &field) {
  if (field.isEmpty()) return false;
  const qsizetype end = field.indexOf('\0');
  return setControlText(control, text::fromBytes(end < 0 ? field : field.left(end)));
}

QByteArray storeText(QWidget &control) { return text::toBytes(controlText(control)) + '\0'; }

// --- Rich edits: plain text, as no rich text format can be written here ---

void clearRichEdit(QWidget &control) { static_cast<QTextEdit &>(control).clear(); }

// Hands the whole field to text::fromBytes without looking for a zero byte, and always reports a
// fit, so an empty field just empties the control.
bool loadRichEdit(QWidget &control, const QByteArray &field) {
  setMemoText(static_cast<QTextEdit &>(control), text::fromBytes(field));
  return true;
}

// Unlike storeText, no zero byte is appended.
QByteArray storeRichEdit(QWidget &control) { return text::toBytes(memoText(static_cast<QTextEdit &>(control))); }

// --- Radio groups ---

void clearRadioGroup(QWidget &control) { static_cast<TRadioGroup &>(control).setItemIndex(-1); }

// Only the first four bytes are read. A shorter field fits nothing, and an index that setItemIndex
// refuses also fails; FF FF FF FF gives -1, which unchecks every button.
bool loadRadioGroup(QWidget &control, const QByteArray &field) {
  const std::optional<qint32> index = readLe32(field, 0);
  return index && static_cast<TRadioGroup &>(control).setItemIndex(*index);
}

// checkedId is -1 when no button is checked, which matches the -1 that loadRadioGroup accepts.
QByteArray storeRadioGroup(QWidget &control) { return le32(static_cast<TRadioGroup &>(control).ItemIndex()); }

// --- Check boxes: Qt numbers the states differently ---

void clearCheckBox(QWidget &control) { static_cast<QCheckBox &>(control).setCheckState(Qt::Unchecked); }

// The field must hold four bytes, but only its first byte decides the state; 3 and above are
// refused.
bool loadCheckBox(QWidget &control, const QByteArray &field) {
  if (field.size() < 4) return false;
  // Indexed by the stored number; Qt's own enum puts PartiallyChecked at 1 and Checked at 2, so
  // the values cannot be cast directly.
  static constexpr Qt::CheckState states[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
  const quint8 state = quint8(field[0]);
  if (state > 2) return false;
  static_cast<QCheckBox &>(control).setCheckState(states[state]);
  return true;
}

QByteArray storeCheckBox(QWidget &control) {
  switch (static_cast<QCheckBox &>(control).checkState()) {
    case Qt::Unchecked:
      return le32(0);
    case Qt::Checked:
      return le32(1);
    case Qt::PartiallyChecked:
      return le32(2);
  }
  // Reached only by a state outside the three enum values.
  return le32(0);
}

// --- List boxes ---

void clearListBox(QWidget &control) {
  // Both are needed: there is no current row afterwards and no row stays selected.
  auto &list = static_cast<QListWidget &>(control);
  list.setCurrentRow(-1);
  list.clearSelection();
}

// The modes in which more than one row can be selected at once.
bool isMultiple(QAbstractItemView::SelectionMode mode) {
  return mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection;
}

// The rows up to the first value that names none; a field that ends before
// such a value does not fit.
bool loadListBox(QWidget &control, const QByteArray &field) {
  auto &list = static_cast<QListWidget &>(control);
  const QAbstractItemView::SelectionMode former = list.selectionMode();
  clearListBox(list);
  // A single-selection list would drop earlier rows as each new one is selected, so extended mode
  // is set while the rows are applied.
  if (!isMultiple(former)) list.setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (qsizetype pos = 0;; pos += 4) {
    const std::optional<qint32> row = readLe32(field, pos);
    // The field ran out before the terminating value; rows already selected stay selected, and the
    // caller then clears the list.
    if (!row) {
      list.setSelectionMode(former);
      return false;
    }
    // The stored -1, or any row the list does not have, ends the list. With bytes 02 00 00 00 FF
    // FF FF FF on a five-row list, only row 2 ends up selected.
    if (*row < 0 || *row >= list.count()) break;
    list.item(*row)->setSelected(true);
  }
  // Extended mode is kept only when several rows ended up selected, so that all of them stay
  // shown.
  if (list.selectedItems().size() <= 1) list.setSelectionMode(former);
  return true;
}

// Rows are written in ascending order; an empty selection stores only FF FF FF FF.
QByteArray storeListBox(QWidget &control) {
  const auto &list = static_cast<QListWidget &>(control);
  QByteArray bytes;
  for (int row = 0; row < list.count(); ++row)
    if (list.item(row)->isSelected()) bytes += le32(row);
  return bytes + le32(-1);
}

// --- Images ---

// Pictures by the three letters they are stored under; metafiles ("emf",
// "wmf") are known names that no picture here can be read as.
const char *imageFormat(const QByteArray &graphicClass) {
  // Any other class gives nullptr, so loadImage refuses the field and storeImage throws.
  if (graphicClass == "bmp") return "BMP";
  if (graphicClass == "ico") return "ICO";
  return nullptr;
}

void clearImage(QWidget &control) { static_cast<TImage &>(control).clearPicture(); }

// The first three bytes name the class and the rest is the encoded picture. A short field, an
// unknown class or data Qt cannot decode all fail.
bool loadImage(QWidget &control, const QByteArray &field) {
  if (field.size() < 3) return false;
  const QByteArray graphicClass = field.left(3);
  const char *format = imageFormat(graphicClass);
  if (!format) return false;
  const QImage picture = QImage::fromData(field.mid(3), format);
  if (picture.isNull()) return false;
  // The class is kept so that a later store writes the same three letters back.
  static_cast<TImage &>(control).setPicture(picture, QString::fromLatin1(graphicClass));
  return true;
}

QByteArray storeImage(QWidget &control) {
  const auto &image = static_cast<TImage &>(control);
  if (!image.hasPicture()) return {};
  const QByteArray graphicClass = image.graphicClass().toLatin1();
  const char *format = imageFormat(graphicClass);
  if (!format) throw std::runtime_error("unknown graphic class");
  QByteArray bytes = graphicClass;
  QBuffer buffer(&bytes);
  // A QBuffer opened write-only truncates its array; Append keeps the three class letters and
  // writes the picture after them.
  buffer.open(QIODevice::WriteOnly | QIODevice::Append);
  // The error reaches whoever called store; StoreFields does not catch it.
  if (!image.picture().save(&buffer, format)) throw EStreamError("Stream write error");
  return bytes;
}

}  // namespace

// TextControlProcs serves edits, memos and combo boxes alike because controlText and
// setControlText pick the widget by qobject_cast.
TControlProcs TextControlProcs() { return {clearText, loadText, storeText}; }
TControlProcs RichEditProcs() { return {clearRichEdit, loadRichEdit, storeRichEdit}; }
TControlProcs RadioGroupProcs() { return {clearRadioGroup, loadRadioGroup, storeRadioGroup}; }
TControlProcs CheckBoxProcs() { return {clearCheckBox, loadCheckBox, storeCheckBox}; }
TControlProcs ListBoxProcs() { return {clearListBox, loadListBox, storeListBox}; }
TControlProcs ImageProcs() { return {clearImage, loadImage, storeImage}; }

}  // namespace rdb
