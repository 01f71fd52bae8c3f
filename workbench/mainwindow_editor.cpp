// The site-definition editor on the "Engine Database" page: one line of the
// loaded site database shown in the editor's controls, and the buttons that
// add, replace and delete lines in memory ("Save" writes them).

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <memory>

#include "afterinput.h"
#include "errorsink.h"
#include "mainwindow.h"
#include "messages.h"
#include "text.h"

// Connects KeyList and the editor's buttons to their handlers, each through connectGuarded or
// guard. KeyListClick can fire three ways: a click on an item, a press dragged onto another entry,
// or a key that moves the selection.
void TOakhorn_FFA::bindEditorHandlers() {
  // Only the user's own selection shows a site: the submission engine moves
  // the selection in code and loads the editor itself.
  connectGuarded(KeyList, &QListWidget::itemClicked, this, &TOakhorn_FFA::KeyListClick);
  // A press dragged onto another entry reports no click, though the
  // selection went with it; by the release it has settled.
  auto pressedRow = std::make_shared<qsizetype>(-1);
  // Keeps the row under the press in a shared cell so the release handler can read it. indexAt
  // yields an invalid index, and so row -1, when the press lands below the last entry.
  beforeInput(KeyList->viewport(), QEvent::MouseButtonPress, [this, pressedRow](QEvent *event) {
    *pressedRow = KeyList->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).row();
  });
  // Calls KeyListClick only when the release finds a selected row that differs from the pressed
  // one. A plain click on row 3 gives 3 against 3 and stays silent, since itemClicked already
  // handles it. A press on row 3 dragged to row 5 gives 5 against 3, so site 5 is shown.
  beforeInput(KeyList->viewport(), QEvent::MouseButtonRelease, [this, pressedRow](QEvent *) {
    const qsizetype now = selectedSite();
    if (now >= 0 && now != *pressedRow) guard([&] { KeyListClick(); });
  });
  // The outer lambda reads the selection when the key event arrives. The closure it returns
  // compares that value with the selection at the time the closure runs, so Down from row 2 to row
  // 3 shows site 3. A key that leaves the selection where it was does nothing.
  afterInput(KeyList, QEvent::KeyPress, [this](QEvent *) -> std::function<void()> {
    return [this, before = selectedSite()] {
      const qsizetype now = selectedSite();
      if (now >= 0 && now != before) guard([&] { KeyListClick(); });
    };
  });
  connectGuarded(BaseAdd, &QPushButton::clicked, this, &TOakhorn_FFA::BaseAddClick);
  connectGuarded(BaseDelete, &QPushButton::clicked, this, &TOakhorn_FFA::BaseDeleteClick);
  connectGuarded(BaseClear, &QPushButton::clicked, this, &TOakhorn_FFA::BaseClearClick);
  // activated passes the chosen item's index, which Cat_TypeClick turns back into its text.
  connectGuarded(Cat_Type, &QComboBox::activated, this, &TOakhorn_FFA::Cat_TypeClick);
}

// The edit of each field; Cat_Type and the method have none.
std::array<QLineEdit *, SiteDefinition::FieldCount> TOakhorn_FFA::fieldEdits() const {
  // Entries must follow SiteField's order. A null entry marks a field with no line edit, and every
  // slot past this list also starts null until the lines below fill it.
  std::array<QLineEdit *, SiteDefinition::FieldCount> edits{
      Site_Url,  cgi_url,   Title_Name, Url_Name, Email_Name, Desc_Name, Catagory_Name, nullptr,
      Your_Name, Hidden,    Last_name,  Company_Name, Address1_name, Address2_Name, City_Name, State_Name,
      Zip_Name,  Phone_Name, Fax_Name,  nullptr};
  // keyField maps the 1-based keyword number to its slot, while KeyName is 0-based, so keyword 1
  // comes from KeyName[0].
  for (int n = 1; n <= 16; ++n) edits[std::size_t(SiteDefinition::keyField(n))] = KeyName[n - 1];
  edits[std::size_t(SiteField::Country_Name)] = Country_Name;
  return edits;
}

// Builds the definition from the controls as they stand, not from the database. The field edits
// are copied slot by slot, skipping null ones; Cat_Type and the method are then set separately.
SiteDefinition TOakhorn_FFA::editorDefinition() const {
  SiteDefinition def;
  def.name = Site_Name->text();
  const auto edits = fieldEdits();
  for (std::size_t i = 0; i < edits.size(); ++i)
    if (edits[i]) def.fields[i] = edits[i]->text();
  // The combo box is editable, so a typed type that is not among its items is stored as well.
  def[SiteField::Cat_Type] = Cat_Type->currentText();
  def.setPost(Post->isChecked());
  return def;
}

// Returns -1 when nothing is selected. KeyList allows only single selection, so the first selected
// item is the only one.
qsizetype TOakhorn_FFA::selectedSite() const {
  const QList<QListWidgetItem *> selected = KeyList->selectedItems();
  return selected.isEmpty() ? -1 : KeyList->row(selected.first());
}

void TOakhorn_FFA::selectSite(qsizetype row) { KeyList->setCurrentRow(int(row)); }

// The shown name is the one passed in, not a name taken from the definition that lookup returns.
void TOakhorn_FFA::ShowSiteRecord(const QString &name) {
  const SiteDefinition def = SiteDatabase.lookup(name);
  Site_Name->setText(name);
  const auto edits = fieldEdits();
  for (std::size_t i = 0; i < edits.size(); ++i)
    if (edits[i]) edits[i]->setText(def.fields[i]);
  // setEditText lets a stored type appear even when the combo box has no item with that text.
  Cat_Type->setEditText(def[SiteField::Cat_Type]);
  (def.isPost() ? Post : Get)->setChecked(true);
}

// With no selection, the editor keeps whatever it showed before.
void TOakhorn_FFA::ShowSelectedSite() {
  const qsizetype row = selectedSite();
  if (row >= 0) ShowSiteRecord(KeyList->item(int(row))->text());
}

// Leaves the editor empty, with POST chosen as the method.
void TOakhorn_FFA::ClearSiteEditor() {
  Site_Name->clear();
  for (QLineEdit *edit : fieldEdits())
    if (edit) edit->clear();
  Cat_Type->setEditText(QString());
  Post->setChecked(true);
}

// Inserting at the index the database reports keeps KeyList and ListBox2 row for row with the
// database. When add returns nothing, neither list changes.
qsizetype TOakhorn_FFA::AddSiteRecord() {
  const QString line = editorDefinition().format();
  const std::optional<qsizetype> at = SiteDatabase.add(line);
  if (!at) return -1;
  const QString name = SiteDefinition::nameOf(line);
  KeyList->insertItem(int(*at), name);
  ListBox2->insertItem(int(*at), name);
  return *at;
}

// The replaced line may move. For example, index 2 may end up at index 5, so each list drops row 2
// and inserts the name at row 5.
qsizetype TOakhorn_FFA::ReplaceSiteRecord(qsizetype index) {
  const QString line = editorDefinition().format();
  const qsizetype at = SiteDatabase.replace(index, line);
  const QString name = SiteDefinition::nameOf(line);
  for (QListWidget *list : {KeyList, ListBox2}) {
    // takeItem hands the item back to the caller, so deleting it here frees it.
    delete list->takeItem(int(index));
    list->insertItem(int(at), name);
  }
  return at;
}

// The site is shown first so that Cat_Type holds its type before the category list and the
// variable table read the editor.
void TOakhorn_FFA::KeyListClick() {
  ShowSelectedSite();
  fillCategoryList(Cat_Type->currentText());
  refreshFormVariableTable();
}

void TOakhorn_FFA::Cat_TypeClick(int index) { fillCategoryList(Cat_Type->itemText(index)); }

void TOakhorn_FFA::BaseClearClick() { ClearSiteEditor(); }

// Checks run in order: a name must be present, the line must be storable, and the action must not
// contain any Batch List entry. Only then does the name decide between adding and replacing.
void TOakhorn_FFA::BaseAddClick() {
  const QString name = Site_Name->text();
  if (name.isEmpty()) {
    messages::warning(QStringLiteral("You have no Site_Name to save."), QStringLiteral("No Session Name"));
    return;
  }
  // Nothing in a line is escaped: these characters would split the line or
  // shift its fields when it is read back.
  if (!editorDefinition().isStorable()) {
    messages::warning(QStringLiteral("The Site_Name can not hold \"=\" and no field can hold \"|\" or a line break."),
                      QStringLiteral("Invalid Character"));
    return;
  }
  const QString action = cgi_url->text();
  for (int i = 0; i < ListBox3->count(); ++i) {
    // Rejects the line when a batch entry occurs anywhere inside the action URL, not only when the
    // two are equal.
    if (text::find(action, ListBox3->item(i)->text()) >= 0) {
      messages::warning(QStringLiteral("This page is already included in the batch submissions."),
                        QStringLiteral("FFA Already Exists"));
      return;
    }
  }
  // Stops at the first entry whose name matches, ignoring case, so "Foo" finds "FOO".
  qsizetype existing = -1;
  for (int i = 0; i < KeyList->count() && existing < 0; ++i)
    if (::SiteDatabase::compareNoCase(KeyList->item(i)->text(), name) == 0) existing = i;
  // Only the add branch refreshes the Engine Count, because a replace leaves the number of sites
  // unchanged.
  if (existing < 0) {
    const qsizetype at = AddSiteRecord();
    if (at >= 0) selectSite(at);
    BatchClick();
    return;
  }
  if (!messages::question(QStringLiteral("This Name already exists.\nDo you wish to modify it  ?"),
                          QStringLiteral("Duplicate Name")))
    return;
  selectSite(ReplaceSiteRecord(existing));
}

void TOakhorn_FFA::BaseDeleteClick() {
  const qsizetype row = selectedSite();
  if (row < 0) {
    messages::warning(QStringLiteral("You have not selected an item to Delete"), QStringLiteral("No Item"));
    return;
  }
  // Deleting the last of five rows (row 4) moves the selection to row 3. Deleting row 2 keeps row
  // 2, which now holds the old row 3. Deleting the only row gives -1, and no site is shown.
  const qsizetype next = row == KeyList->count() - 1 ? row - 1 : row;
  // The database and both lists lose the same row, so they stay aligned.
  SiteDatabase.removeAt(row);
  delete ListBox2->takeItem(int(row));
  delete KeyList->takeItem(int(row));
  if (next >= 0) {
    selectSite(next);
    ShowSelectedSite();
  }
  refreshFormVariableTable();
  BatchClick();
}

// The value column of the form variable table, drawn once all rows are in.
void TOakhorn_FFA::refreshFormVariableTable() {
  // Reads the editor's controls, so the table shows unsaved edits too.
  const SiteDefinition def = editorDefinition();
  using F = SiteField;
  // The order must match rowNames in buildDatabasePage: 22 named rows, then the 16 keywords from
  // row 22 on.
  QStringList values = {def.name,
                        def[F::Site_Url],
                        def[F::cgi_url],
                        def[F::Your_Name],
                        def[F::Last_name],
                        def[F::Email_Name],
                        def[F::Company_Name],
                        def[F::Address1_name],
                        def[F::Address2_Name],
                        def[F::Country_Name],
                        def[F::City_Name],
                        def[F::State_Name],
                        def[F::Zip_Name],
                        def[F::Phone_Name],
                        def[F::Fax_Name],
                        def[F::Url_Name],
                        def[F::Title_Name],
                        def[F::Desc_Name],
                        def[F::Catagory_Name],
                        def[F::Cat_Type],
                        def[F::Method],
                        def[F::Hidden]};
  for (int n = 1; n <= 16; ++n) values << def[SiteDefinition::keyField(n)];
  // Painting is switched off during the up to 38 setText calls, so the table is drawn once at the
  // end.
  ListView1->setUpdatesEnabled(false);
  // Stops at the shorter of the value list and the table, so neither is indexed past its end.
  for (int row = 0; row < values.size() && row < ListView1->topLevelItemCount(); ++row)
    ListView1->topLevelItem(row)->setText(1, values[row]);
  ListView1->setUpdatesEnabled(true);
}
