// The view's edit states, the look of its controls and the moves of bytes
// between the controls and the fields.

#include "recorddb/view/rdbview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "recorddb/view/imagecontrol.h"
#include "recorddb/view/radiogroup.h"

namespace rdb {
namespace {

// Only the three text widgets have a read-only mode; other control kinds only change colour.
void MakeReadOnly(QWidget &control, bool readOnly) {
  if (auto *edit = qobject_cast<QLineEdit *>(&control))
    edit->setReadOnly(readOnly);
  else if (auto *memo = qobject_cast<QPlainTextEdit *>(&control))
    memo->setReadOnly(readOnly);
  else if (auto *rich = qobject_cast<QTextEdit *>(&control))
    rich->setReadOnly(readOnly);
}

// Copies the field's stream bytes into the QByteArray that the load procedures take.
QByteArray FieldBytes(TField &field) {
  const std::vector<std::uint8_t> &bytes = field.Info.TheData.Bytes();
  return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

}  // namespace

// Each type code given here is stored in its fields and their descriptors, so a file's descriptors
// match only a panel bound with the same codes.
TRDBView::TRDBView(QObject *parent) : QObject(parent), activeColor_(QPalette().color(QPalette::Base)) {
  RegisterControlClass({&QLineEdit::staticMetaObject, &QPlainTextEdit::staticMetaObject}, 6, TextControlProcs());
  RegisterControlClass({&QTextEdit::staticMetaObject}, 8, RichEditProcs());
  RegisterControlClass({&TRadioGroup::staticMetaObject}, 1, RadioGroupProcs());
  RegisterControlClass({&QCheckBox::staticMetaObject}, 1, CheckBoxProcs());
  RegisterControlClass({&QComboBox::staticMetaObject}, 6, TextControlProcs());
  RegisterControlClass({&QListWidget::staticMetaObject}, 2, ListBoxProcs());
  RegisterControlClass({&TImage::staticMetaObject}, 9, ImageProcs());
}

TRDBView::~TRDBView() {
  // Disconnecting first stops the panel-destroyed lambda from touching this view once it is gone.
  disconnect(panelGone_);
  bound_.clear();
}

void TRDBView::RegisterControlClass(std::vector<const QMetaObject *> classes, std::uint8_t typeCode,
                                    TControlProcs procs) {
  registrations_.push_back({std::move(classes), typeCode, std::move(procs)});
}

// --- Look ---

void TRDBView::PaintControl(QWidget &control) const {
  // Base colours text areas and Window colours the rest; autoFillBackground makes the Window
  // colour show on widgets that do not paint their own background.
  const QColor &color = editLook_ ? activeColor_ : inactiveColor_;
  QPalette palette = control.palette();
  palette.setColor(QPalette::Base, color);
  palette.setColor(QPalette::Window, color);
  control.setPalette(palette);
  control.setAutoFillBackground(true);
  MakeReadOnly(control, !editLook_);
}

void TRDBView::SetEditLook(bool on) {
  editLook_ = on;
  if (!panel_) return;
  // Updates are switched off while every control is repainted, so the panel redraws once.
  panel_->setUpdatesEnabled(false);
  // A control that has been destroyed leaves a null QPointer and is skipped.
  for (const TControlInfo &info : bound_)
    if (info.TheControl) PaintControl(*info.TheControl);
  panel_->setUpdatesEnabled(true);
}

void TRDBView::SetActiveColor(const QColor &color) {
  // An unchanged colour returns early; otherwise the current look is applied again so every
  // control is repainted.
  if (color == activeColor_) return;
  activeColor_ = color;
  SetEditLook(editLook_);
}

void TRDBView::SetInactiveColor(const QColor &color) {
  if (color == inactiveColor_) return;
  inactiveColor_ = color;
  SetEditLook(editLook_);
}

void TRDBView::FocusFirstControl() {
  if (!editLook_ || !panel_) return;
  // Walks the focus chain from the panel until it comes back round; widgets outside the panel are
  // skipped.
  for (QWidget *w = panel_->nextInFocusChain(); w && w != panel_; w = w->nextInFocusChain()) {
    if (!panel_->isAncestorOf(w)) continue;
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

// --- Fields and controls ---

void TRDBView::LoadControl(std::size_t index) {
  const TControlInfo &info = bound_[index];
  if (!info.TheControl) return;
  bool loaded = false;
  try {
    // Callers keep index below FieldCount. Any std::exception thrown by load counts as a misfit.
    loaded = info.Procs.load(*info.TheControl, FieldBytes(Field(int(index))));
  } catch (const std::exception &) {
    loaded = false;
  }
  if (!loaded) info.Procs.clear(*info.TheControl);
}

void TRDBView::ClearFields() {
  TRDBItem::ClearFields();
  for (const TControlInfo &info : bound_)
    if (info.TheControl) info.Procs.clear(*info.TheControl);
}

void TRDBView::FetchFields() {
  TRDBItem::FetchFields();
  // With no items the controls keep what they show.
  if (Count() == 0) return;
  for (std::size_t i = 0; i < bound_.size() && int(i) < FieldCount(); ++i) LoadControl(i);
  FocusFirstControl();
}

void TRDBView::StoreFields() {
  for (std::size_t i = 0; i < bound_.size() && int(i) < FieldCount(); ++i) {
    TMemoryStream &data = Field(int(i)).Info.TheData;
    // Every field is emptied first, so a control that has been destroyed stores an empty field.
    data.Clear();
    if (!bound_[i].TheControl) continue;
    const QByteArray bytes = bound_[i].Procs.store(*bound_[i].TheControl);
    data.WriteBuffer(bytes.constData(), std::size_t(bytes.size()));
    // Rewinds the stream so the item store reads it from the start.
    data.SetPosition(0);
  }
  TRDBItem::StoreFields();
}

// --- Edit states ---

void TRDBView::DoInsert() {
  if (!FileAssigned()) return;
  // The look changes before the base insert runs.
  SetEditLook(true);
  FocusFirstControl();
  TRDBItem::DoInsert();
}

// The stored values come back first: what the controls showed before Edit
// is not what gets edited.
void TRDBView::DoEdit() {
  if (!FileAssigned()) return;
  SetEditLook(true);
  // Refresh reloads the stored values into the controls before editing starts.
  Refresh();
  TRDBItem::DoEdit();
}

// Outside an insert or edit nothing is stored.
void TRDBView::DoPost() {
  if (!FileAssigned()) return;
  // Stores only during an insert or edit; with AutoEdit the edit look stays on after the post.
  if (editLook_) TRDBItem::DoPost();
  if (!AutoEdit()) SetEditLook(false);
}

void TRDBView::DoCancel() {
  // Unlike the other states, the edit look is dropped even when no file is assigned.
  if (!AutoEdit()) SetEditLook(false);
  if (FileAssigned()) TRDBItem::DoCancel();
}

void TRDBView::DoDelete() {
  if (!FileAssigned()) return;
  if (!AutoEdit()) SetEditLook(false);
  TRDBItem::DoDelete();
}

}  // namespace rdb
