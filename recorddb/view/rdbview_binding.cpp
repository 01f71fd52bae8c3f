// Which controls of the panel become fields, in which order, and whether a
// file was made for them.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <cstdio>
#include <utility>

#include "recorddb/view/imagecontrol.h"
#include "recorddb/view/radiogroup.h"
#include "recorddb/view/rdbview.h"

namespace rdb {
namespace {

// Widgets made only to hold others. Anything else is walked into only when
// a registration binds it, so the parts a control is built of (the edit of
// a combo box, the viewport of a memo) never become fields.
bool IsContainer(const QWidget &w) {
  const QMetaObject *meta = w.metaObject();
  return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject ||
         qobject_cast<const QGroupBox *>(&w) || qobject_cast<const QTabWidget *>(&w) ||
         qobject_cast<const QStackedWidget *>(&w) || qobject_cast<const QSplitter *>(&w) ||
         qobject_cast<const QScrollArea *>(&w);
}

const std::pair<const QMetaObject *, const char *> kClassNames[] = {
    {&QLineEdit::staticMetaObject, "TEdit"},      {&QPlainTextEdit::staticMetaObject, "TMemo"},
    {&QTextEdit::staticMetaObject, "TRichEdit"},  {&TRadioGroup::staticMetaObject, "TRadioGroup"},
    {&QCheckBox::staticMetaObject, "TCheckBox"},  {&QComboBox::staticMetaObject, "TComboBox"},
    {&QListWidget::staticMetaObject, "TListBox"}, {&TImage::staticMetaObject, "TImage"},
};

}  // namespace

QByteArray TRDBView::ControlClassName(const QWidget &control) {
  const QVariant name = control.property(kClassNameProperty);
  if (name.isValid()) return name.toString().toLatin1();
  for (const QMetaObject *meta = control.metaObject(); meta; meta = meta->superClass())
    for (const auto &[cls, known] : kClassNames)
      if (meta == cls) return known;
  return control.metaObject()->className();
}

std::string TRDBView::DescriptorKey(int index) {
  char key[32];
  std::snprintf(key, sizeof key, "RF.%.4d", index);
  return key;
}

std::string TRDBView::FieldDescriptor(int index) {
  const TField &field = Field(index);
  std::string descriptor(1, char(field.Info.TypeCode));
  descriptor += '.';
  descriptor += field.Name;
  descriptor += '.';
  if (std::size_t(index) < bound_.size()) descriptor += bound_[std::size_t(index)].ClassName.toStdString();
  return descriptor;
}

// --- Binding ---

void TRDBView::SetPanel(QWidget *panel) {
  if (!panel) return DropPanel();
  if (panel != panel_) {
    DropPanel();
    panel_ = panel;
    panelGone_ = connect(panel, &QObject::destroyed, this, [this] {
      panel_ = nullptr;
      DropBindings();
    });
  }
  BindPanel();
  if (!CheckPanelMatch()) {
    DropPanel();
    throw ERDBViewError(kMsgNoPanelMatch);
  }
  SetEditLook(AutoEdit());
  if (FileAssigned() && Count() > 0) First();
}

void TRDBView::DropPanel() {
  disconnect(panelGone_);
  panel_ = nullptr;
  DropBindings();
}

void TRDBView::DropBindings() {
  bound_.clear();
  RemoveFields();
}

void TRDBView::BindPanel() {
  DropBindings();
  if (panel_) BindChildren(*panel_);
}

void TRDBView::BindChildren(QWidget &container) {
  if (auto *tabs = qobject_cast<QTabWidget *>(&container)) {
    for (int i = 0; i < tabs->count(); ++i) BindControl(*tabs->widget(i));
    return;
  }
  if (auto *stack = qobject_cast<QStackedWidget *>(&container)) {
    for (int i = 0; i < stack->count(); ++i) BindControl(*stack->widget(i));
    return;
  }
  if (auto *splitter = qobject_cast<QSplitter *>(&container)) {
    for (int i = 0; i < splitter->count(); ++i) BindControl(*splitter->widget(i));
    return;
  }
  if (auto *scroll = qobject_cast<QScrollArea *>(&container)) {
    if (scroll->widget()) BindControl(*scroll->widget());
    return;
  }
  // Labels and images draw on their parent and come first, as they do in
  // the files this reads.
  std::vector<QWidget *> drawn, windowed;
  for (QObject *child : container.children()) {
    auto *w = qobject_cast<QWidget *>(child);
    if (!w || w->isWindow()) continue;
    (qobject_cast<QLabel *>(w) ? drawn : windowed).push_back(w);
  }
  for (QWidget *w : drawn) BindControl(*w);
  for (QWidget *w : windowed) BindControl(*w);
}

void TRDBView::BindControl(QWidget &control) {
  if (control.property(kTagProperty).toInt() == excludeTag_) return;
  if (const Registration *registration = FindRegistration(control)) {
    AddField(control.objectName().toLatin1().toStdString(), registration->typeCode);
    bound_.push_back({&control, registration->procs, ControlClassName(control)});
    return;
  }
  if (IsContainer(control)) BindChildren(control);
}

const TRDBView::Registration *TRDBView::FindRegistration(const QWidget &control) const {
  for (auto r = registrations_.rbegin(); r != registrations_.rend(); ++r)
    for (const QMetaObject *cls : r->classes)
      if (control.metaObject()->inherits(cls)) return &*r;
  return nullptr;
}

// --- Descriptors ---

void TRDBView::SetFileName(const std::string &name) {
  TRDBItem::SetFileName(name);
  if (!CheckPanelMatch()) {
    TRDBItem::SetFileName(std::string());
    throw ERDBViewError(kMsgNoPanelMatch);
  }
  if (FileAssigned() && Count() > 0) First();
}

// A file without descriptors, or one whose descriptors are another panel's
// but that holds no items, is taken over for this panel.
bool TRDBView::CheckPanelMatch() {
  if (!FileAssigned() || !panel_) return true;
  if (HiddenEntryExists(DescriptorKey(0))) {
    if (DescriptorsMatch()) return true;
    if (Count() > 0) return false;
  }
  WriteDescriptors();
  return true;
}

// Descriptors beyond the panel's last field are not looked at.
bool TRDBView::DescriptorsMatch() {
  if (FieldCount() == 0) return false;
  for (int i = 0; i < FieldCount(); ++i) {
    const std::string key = DescriptorKey(i);
    if (!FindHiddenEntry(key) || HiddenEntryAsString(key) != FieldDescriptor(i)) return false;
  }
  return true;
}

void TRDBView::WriteDescriptors() {
  if (ReadOnly()) return;
  ClearHiddenEntries("RF.");
  for (int i = 0; i < FieldCount(); ++i) WriteHiddenString(DescriptorKey(i), FieldDescriptor(i));
}

}  // namespace rdb
