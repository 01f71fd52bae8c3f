#pragma once
// TRDBView: a data-bound item whose fields are the controls of a panel.
//
// Setting the panel walks it depth first and binds every control of a
// registered class as one field, in walk order; the item layout therefore
// follows the panel's layout. Navigating shows the current item in the
// controls, Insert empties them, Post stores them. The file records which
// controls its items were made for (one hidden entry "RF.nnnn" per field:
// the type code, ".", the control's name, ".", its class name, a zero byte),
// and a file made for another panel is refused.
//
// The walk binds a control as soon as a registration matches it, and walks
// into known containers only (plain QWidget and QFrame, group boxes, the
// pages of tab and stacked widgets, splitters, scroll-area contents), never
// into a control's own parts. Children without a window of their own
// (labels, images) come before their siblings. A control whose "tag"
// property equals ExcludeTag is skipped with all it holds.
//
// Descriptors name the classes as the file format knows them ("TEdit",
// "TMemo", "TRichEdit", "TRadioGroup", "TCheckBox", "TComboBox", "TListBox",
// "TImage"); a control's "rdbClassName" property overrides the name.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "recorddb/engine/include/rdb.h"
#include "recorddb/view/controlprocs.h"

namespace rdb {

class ERDBViewError : public ERDBError {
 public:
  using ERDBError::ERDBError;
};

inline constexpr const char *kMsgNoPanelMatch = "File doesn't match panel";

struct TControlInfo {
  QPointer<QWidget> TheControl;
  TControlProcs Procs;
  // As the field's descriptor names it.
  QByteArray ClassName;
};

class TRDBView : public QObject, public TRDBItem {
  Q_OBJECT
 public:
  static constexpr const char *kTagProperty = "tag";
  static constexpr const char *kClassNameProperty = "rdbClassName";

  explicit TRDBView(QObject *parent = nullptr);
  ~TRDBView() override;

  // Adds a control class: a control that is (or derives from) one of the Qt
  // classes is bound with the type code and procedures. Later registrations
  // win over earlier ones.
  void RegisterControlClass(std::vector<const QMetaObject *> classes, std::uint8_t typeCode, TControlProcs procs);

  // Binds the panel's controls anew and takes the file's first item into
  // them. A file with items that was made for other controls is refused
  // first: the panel is unset again and ERDBViewError "File doesn't match
  // panel" raised, the controls untouched. nullptr unsets the panel and
  // drops the bindings; so does the panel's destruction.
  QWidget *Panel() const { return panel_; }
  void SetPanel(QWidget *panel);

  // The file change of TRDB, then the same match: a refused file is closed
  // again before anything is loaded; otherwise the first item is shown.
  void SetFileName(const std::string &name) override;

  // The bound controls show ActiveColor and take typing while EditLook is
  // on (an insert or edit), else InactiveColor and read-only.
  bool EditLook() const { return editLook_; }
  void SetEditLook(bool on);
  const QColor &ActiveColor() const { return activeColor_; }
  void SetActiveColor(const QColor &color);
  const QColor &InactiveColor() const { return inactiveColor_; }
  void SetInactiveColor(const QColor &color);

  // Takes effect when the panel is set again.
  int ExcludeTag() const { return excludeTag_; }
  void SetExcludeTag(int tag) { excludeTag_ = tag; }

  // While EditLook is on, focuses the panel's first control in tab order
  // that takes the focus.
  void FocusFirstControl();

  const std::vector<TControlInfo> &BoundControls() const { return bound_; }
  // "RF." and the field's index in four digits.
  static std::string DescriptorKey(int index);
  // The descriptor of field index, without its zero byte.
  std::string FieldDescriptor(int index);
  static QByteArray ControlClassName(const QWidget &control);

  // Empties the fields and the controls.
  void ClearFields() override;
  // Loads the current item into the fields, then into the controls; a
  // control whose field does not fit it is cleared.
  void FetchFields() override;
  // Takes the controls into the fields and stores them.
  void StoreFields() override;

 protected:
  void DoInsert() override;
  void DoEdit() override;
  void DoPost() override;
  void DoCancel() override;
  void DoDelete() override;

 private:
  struct Registration {
    std::vector<const QMetaObject *> classes;
    std::uint8_t typeCode;
    TControlProcs procs;
  };

  void BindPanel();
  void BindChildren(QWidget &container);
  void BindControl(QWidget &control);
  const Registration *FindRegistration(const QWidget &control) const;
  void DropBindings();
  void DropPanel();
  bool CheckPanelMatch();
  bool DescriptorsMatch();
  void WriteDescriptors();
  void LoadControl(std::size_t index);
  void PaintControl(QWidget &control) const;

  std::vector<Registration> registrations_;
  std::vector<TControlInfo> bound_;
  QWidget *panel_ = nullptr;
  QMetaObject::Connection panelGone_;
  bool editLook_ = false;
  QColor activeColor_;
  QColor inactiveColor_{192, 192, 192};
  int excludeTag_ = -999;
};

}  // namespace rdb
