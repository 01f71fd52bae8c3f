// The data-bound panel: what each kind of control stores and loads, which
// controls become fields in which order, the match of a file with its
// panel, and the look of the controls through the edit states.

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include "recorddb/view/imagecontrol.h"
#include "recorddb/view/memotext.h"
#include "recorddb/view/radiogroup.h"
#include "recorddb/view/rdbview.h"
#include "tests/recorddb/expect_error.h"
#include "tests/recorddb/rdb_fixture.h"

using namespace rdb;
using namespace fixture;

namespace {

// N is Le32 under a short name: the four-byte integer form used by the check, list and radio
// fields.
QByteArray N(qint32 value) { return Le32(value); }

// A 2 x 2 picture with four colours, in a file format.
QImage Picture() {
  QImage image(2, 2, QImage::Format_RGB32);
  // Four distinct colours mean a decoded image equals Picture() only if every pixel survives in
  // place.
  image.setPixel(0, 0, qRgb(255, 0, 0));
  image.setPixel(1, 0, qRgb(0, 255, 0));
  image.setPixel(0, 1, qRgb(0, 0, 255));
  image.setPixel(1, 1, qRgb(10, 20, 30));
  return image;
}

QByteArray Encoded(const QImage &image, const char *format) {
  // The result is whatever QImage::save wrote in the named format, such as "BMP" or "ICO".
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// One control of a kind, named "Control".
QWidget *MakeControl(const QString &kind, QWidget *parent) {
  QWidget *w = nullptr;
  if (kind == "edit") w = new QLineEdit(parent);
  if (kind == "memo") w = new QPlainTextEdit(parent);
  if (kind == "rich") w = new QTextEdit(parent);
  if (kind == "check") w = new QCheckBox(parent);
  if (kind == "image") w = new TImage(parent);
  if (kind == "combo" || kind == "fixedcombo") {
    auto *combo = new QComboBox(parent);
    combo->addItems({"a", "b", "c"});
    // "combo" accepts any text, while "fixedcombo" can only show one of its three items.
    combo->setEditable(kind == "combo");
    w = combo;
  }
  if (kind == "list") {
    auto *list = new QListWidget(parent);
    list->addItems({"a", "b", "c", "d"});
    w = list;
  }
  if (kind == "radio") {
    auto *radio = new TRadioGroup("Choice", parent);
    radio->setItems({"x", "y", "z"});
    w = radio;
  }
  w->setObjectName("Control");
  return w;
}

// What the control shows, written as the tables below write it.
QString StateOf(QWidget *w) {
  if (auto *e = qobject_cast<QLineEdit *>(w)) return e->text();
  if (auto *m = qobject_cast<QPlainTextEdit *>(w)) return memoText(*m);
  if (auto *r = qobject_cast<QTextEdit *>(w)) return memoText(*r);
  if (auto *c = qobject_cast<QComboBox *>(w)) return c->currentText();
  // The check states are written 0 for unchecked, 1 for checked and 2 for grayed.
  if (auto *c = qobject_cast<QCheckBox *>(w))
    return QString::number(c->checkState() == Qt::Checked ? 1 : c->checkState() == Qt::PartiallyChecked ? 2 : 0);
  if (auto *r = qobject_cast<TRadioGroup *>(w)) return QString::number(r->ItemIndex());
  if (auto *l = qobject_cast<QListWidget *>(w)) {
    QStringList rows;
    for (int i = 0; i < l->count(); ++i)
      if (l->item(i)->isSelected()) rows << QString::number(i);
    // Selected rows are joined by commas, and " multi" is added unless only single selection is
    // allowed. For example, rows 0 and 2 in extended mode give "0,2 multi".
    return rows.join(',') + (l->selectionMode() == QAbstractItemView::SingleSelection ? "" : " multi");
  }
  if (auto *i = qobject_cast<TImage *>(w)) {
    if (!i->hasPicture()) return "none";
    // Converting to RGB32 lets a decoded image compare with the original however the decoder
    // stored it.
    const bool same = i->picture().convertToFormat(QImage::Format_RGB32) == Picture();
    // The text is the graphic class, then " picture" if the pixels match and " other" if they do
    // not.
    return i->graphicClass() + (same ? " picture" : " other");
  }
  return {};
}

void SetState(QWidget *w, const QString &state) {
  if (auto *e = qobject_cast<QLineEdit *>(w)) e->setText(state);
  if (auto *m = qobject_cast<QPlainTextEdit *>(w)) setMemoText(*m, state);
  if (auto *r = qobject_cast<QTextEdit *>(w)) setMemoText(*r, state);
  // An editable combo takes any text, while setCurrentText on a fixed one only selects an existing
  // item.
  if (auto *c = qobject_cast<QComboBox *>(w)) c->isEditable() ? c->setEditText(state) : c->setCurrentText(state);
  if (auto *c = qobject_cast<QCheckBox *>(w))
    c->setCheckState(state == "1" ? Qt::Checked : state == "2" ? Qt::PartiallyChecked : Qt::Unchecked);
  if (auto *r = qobject_cast<TRadioGroup *>(w)) r->setItemIndex(state.toInt());
  if (auto *l = qobject_cast<QListWidget *>(w)) {
    const QStringList rows = state.split(',', Qt::SkipEmptyParts);
    // In single selection, selecting a second row would drop the first, so two or more rows switch
    // to extended selection.
    if (rows.size() > 1) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const QString &row : rows) l->item(row.toInt())->setSelected(true);
  }
  if (auto *i = qobject_cast<TImage *>(w)) {
    if (state == "none")
      i->clearPicture();
    else
      i->setPicture(Picture(), state);
  }
}

// A state to start from that differs both from the cleared one and from the
// one expected, so that neither a clear nor a load goes unseen.
QString Dirty(const QString &kind, const QString &expected) {
  QStringList candidates = {"old", "other"};
  if (kind == "check") candidates = {"1", "2"};
  if (kind == "list" || kind == "radio") candidates = {"1", "2"};
  if (kind == "image") candidates = {"bmp", "ico"};
  if (kind == "fixedcombo") candidates = {"c", "a"};
  // startsWith is used because expected states carry suffixes. For example, expected "1" gives
  // "2", and expected "bmp picture" gives "ico".
  return expected.startsWith(candidates[0]) ? candidates[1] : candidates[0];
}

QByteArray Bytes(const TMemoryStream &stream) {
  return QByteArray(reinterpret_cast<const char *>(stream.Bytes().data()), qsizetype(stream.Bytes().size()));
}

void AddRawItem(TRDB &db, const QByteArray &item, const std::string &key) {
  TMemoryStream stream;
  // The bytes go in unchanged, bypassing the panel, so a load sees exactly the crafted field.
  stream.WriteBuffer(item.constData(), std::size_t(item.size()));
  db.AddItem(stream, key);
}

QStringList Descriptors(TRDBView &view) {
  QStringList out;
  // Descriptors begin with a control byte, so they are read as Latin-1.
  for (int i = 0; i < view.FieldCount(); ++i) out << QString::fromLatin1(view.FieldDescriptor(i));
  return out;
}

QStringList Values(const QList<QLineEdit *> &edits) {
  QStringList out;
  for (QLineEdit *e : edits) out << e->text();
  return out;
}

// A panel of line edits named as given.
QList<QLineEdit *> Edits(QWidget &panel, const QStringList &names) {
  QList<QLineEdit *> edits;
  for (const QString &name : names) {
    // The panel owns each edit and deletes it with itself.
    edits << new QLineEdit(&panel);
    edits.back()->setObjectName(name);
  }
  return edits;
}

}  // namespace

class TestRdbView : public QObject {
  Q_OBJECT

  std::unique_ptr<Folders> folders_;
  // The file lies in the test's own folder; the default name is view.rdb.
  std::string Path(const QString &name = "view.rdb") const { return Std(folders_->Path(name)); }

  // Stores the panel as the item "k" of the test's file.
  void Save(TRDBView &view, const std::function<void()> &fill, bool insert = true) {
    // Every time the view asks for a key during Post, it gets "k".
    view.OnKey = [](TRDB &, TKey &key) { key = "k"; };
    // Post stores only inside an insert or edit, as editStatesSetTheLook checks, so the state
    // begins before the controls are filled.
    insert ? view.Insert() : view.Edit();
    fill();
    view.Post();
  }

 private slots:
  // Each test gets its own folders, dropped again in cleanup.
  void init() { folders_ = std::make_unique<Folders>(); }
  void cleanup() { folders_.reset(); }

  void storesEachKindOfControl_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QByteArray>("field");
    // Text controls store their text plus a zero byte.
    QTest::newRow("edit") << "edit"
                          << "abc" << QByteArray("abc\0", 4);
    QTest::newRow("empty edit") << "edit"
                                << "" << QByteArray("\0", 1);
    // Memo line breaks are kept as CR LF, and a final break stays.
    QTest::newRow("memo lines") << "memo"
                                << "a\r\n\r\nb" << QByteArray("a\r\n\r\nb\0", 7);
    QTest::newRow("memo final break") << "memo"
                                      << "a\r\n"
                                      << QByteArray("a\r\n\0", 4);
    // A no-break space is stored as the single Latin-1 byte A0.
    QTest::newRow("memo no-break space") << "memo" << QString::fromLatin1("a\xA0z") << QByteArray("a\xA0z\0", 4);
    QTest::newRow("combo") << "combo"
                           << "x y" << QByteArray("x y\0", 4);
    // Rich edit text is stored without a terminating zero.
    QTest::newRow("rich edit as plain text") << "rich"
                                             << "p\r\nq" << QByteArray("p\r\nq");
    QTest::newRow("unchecked") << "check"
                               << "0" << N(0);
    QTest::newRow("checked") << "check"
                             << "1" << N(1);
    QTest::newRow("grayed") << "check"
                            << "2" << N(2);
    QTest::newRow("list none") << "list"
                               << "" << N(-1);
    // A list stores each selected row and then -1 as an end mark: "0,2" becomes 0, 2, -1, which is
    // twelve bytes.
    QTest::newRow("list two") << "list"
                              << "0,2" << N(0) + N(2) + N(-1);
    QTest::newRow("radio none") << "radio"
                                << "-1" << N(-1);
    QTest::newRow("radio") << "radio"
                           << "1" << N(1);
    // An empty image stores no bytes at all.
    QTest::newRow("empty image") << "image"
                                 << "none" << QByteArray();
    QTest::newRow("bitmap") << "image"
                            << "bmp"
                            << "bmp" + Encoded(Picture(), "BMP");
  }
  void storesEachKindOfControl() {
    QFETCH(QString, kind);
    QFETCH(QString, state);
    QFETCH(QByteArray, field);
    QWidget panel;
    QWidget *control = MakeControl(kind, &panel);
    TRDBView view;
    view.SetPanel(&panel);
    view.SetFileName(Path());
    Save(view, [&] { SetState(control, state); });
    QCOMPARE(view.Count(), 1);
    // Field 0 of the one stored item holds the control's data.
    QCOMPARE(Bytes(view.Field(0).Info.TheData), field);
  }

  void loadsEachKindOfControlOrClearsIt_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("state");
    QTest::newRow("edit") << "edit" << QByteArray("abc\0", 4) << "abc";
    // A text field ends at its first zero byte, or at the end of the field if it has none.
    QTest::newRow("edit to the zero") << "edit" << QByteArray("ab\0cd", 5) << "ab";
    QTest::newRow("edit without zero") << "edit" << QByteArray("abc") << "abc";
    QTest::newRow("empty edit field") << "edit" << QByteArray() << "";
    // A lone CR or LF in a memo becomes CR LF.
    QTest::newRow("memo any break") << "memo" << QByteArray("a\r\nb\rc\nd\0", 9) << "a\r\nb\r\nc\r\nd";
    QTest::newRow("combo") << "combo" << QByteArray("zz\0", 3) << "zz";
    QTest::newRow("fixed combo entry") << "fixedcombo" << QByteArray("b\0", 2) << "b";
    // A fixed combo cannot show text that is not among its items, so it is left empty.
    QTest::newRow("fixed combo refuses") << "fixedcombo" << QByteArray("zz\0", 3) << "";
    QTest::newRow("rich edit") << "rich" << QByteArray("p\nq") << "p\r\nq";
    QTest::newRow("unchecked") << "check" << N(0) << "0";
    QTest::newRow("grayed") << "check" << N(2) << "2";
    // Only the low byte is read: 0x101 gives checked.
    QTest::newRow("check low byte") << "check" << N(0x101) << "1";
    // A field shorter than four bytes, or holding a value that is no state, leaves the box
    // unchecked.
    QTest::newRow("check short") << "check" << QByteArray("\1\0", 2) << "0";
    QTest::newRow("check no state") << "check" << N(3) << "0";
    // Reading stops at row 4, which does not exist among four rows, so the later 1 is never read.
    // Two rows switch the list to extended selection.
    QTest::newRow("list up to a row past the end") << "list" << N(0) + N(2) + N(4) + N(-1) + N(1) << "0,2 multi";
    QTest::newRow("list one keeps its mode") << "list" << N(3) + N(-1) << "3";
    QTest::newRow("list none") << "list" << N(-1) << "";
    // Without the -1 end mark, no row is selected.
    QTest::newRow("list without its end") << "list" << N(0) + N(2) << "";
    QTest::newRow("radio") << "radio" << N(1) << "1";
    // A radio index outside -1 to 2, or a field too short to read, selects nothing.
    QTest::newRow("radio past the buttons") << "radio" << N(3) << "-1";
    QTest::newRow("radio below -1") << "radio" << N(-2) << "-1";
    QTest::newRow("radio short") << "radio" << QByteArray("\1") << "-1";
    QTest::newRow("bitmap") << "image"
                            << "bmp" + Encoded(Picture(), "BMP") << "bmp picture";
    QTest::newRow("icon") << "image"
                          << "ico" + Encoded(Picture(), "ICO") << "ico picture";
    // A damaged bitmap, an "emf" class, an unknown or upper-case class name, fewer than three
    // bytes, or no bytes at all leave the image cleared.
    QTest::newRow("damaged bitmap") << "image" << QByteArray("bmpBM\0\0") << "none";
    QTest::newRow("metafile") << "image" << QByteArray("emf\1\0\0\0") << "none";
    QTest::newRow("unknown format") << "image"
                                    << "png" + Encoded(Picture(), "BMP") << "none";
    QTest::newRow("upper-case name") << "image"
                                     << "BMP" + Encoded(Picture(), "BMP") << "none";
    QTest::newRow("short image") << "image" << QByteArray("bm") << "none";
    QTest::newRow("empty image") << "image" << QByteArray() << "none";
  }
  void loadsEachKindOfControlOrClearsIt() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, field);
    QFETCH(QString, state);
    QWidget panel;
    QWidget *control = MakeControl(kind, &panel);
    TRDBView view;
    view.SetPanel(&panel);
    view.SetFileName(Path());
    // Starting from a state that differs from the expected one shows that the load actually
    // changed the control.
    SetState(control, Dirty(kind, state));
    QVERIFY(StateOf(control) != state);
    // The item is one field: its length as a four-byte integer, followed by its bytes.
    AddRawItem(view, N(qint32(field.size())) + field, "k");
    view.Refresh();
    QCOMPARE(StateOf(control), state);
  }

  void anImageOfAnotherClassIsNotStored() {
    QWidget panel;
    auto *image = static_cast<TImage *>(MakeControl("image", &panel));
    TRDBView view;
    view.SetPanel(&panel);
    view.SetFileName(Path());
    view.OnKey = [](TRDB &, TKey &key) { key = "k"; };
    view.Insert();
    image->setPicture(Picture(), "png");
    // A class the view cannot write makes Post throw. Nothing is stored, and the insert stays open
    // with its editing look.
    QVERIFY_THROWS_TEXT(std::runtime_error, view.Post(), "unknown graphic class");
    QCOMPARE(view.Count(), 0);
    QVERIFY(view.Inserting());
    QVERIFY(view.EditLook());
  }

  void bindsControlsInWalkOrder() {
    QWidget panel;
    new QLineEdit(&panel);
    panel.findChild<QLineEdit *>()->setObjectName("First");
    auto *skipped = new QGroupBox("Skipped", &panel);
    // A box tagged -999 is left out together with every control inside it.
    skipped->setProperty(TRDBView::kTagProperty, -999);
    (new QLineEdit(skipped))->setObjectName("Hidden");
    auto *tabs = new QTabWidget(&panel);
    // The pages have no parent until the tab widget takes them.
    auto *page1 = new QWidget;
    (new QCheckBox(page1))->setObjectName("Check1");
    auto *page2 = new QWidget;
    (new QPlainTextEdit(page2))->setObjectName("Memo2");
    tabs->addTab(page2, "Second");
    // Inserted at index 0, page1 comes first, so Check1 is bound before Memo2.
    tabs->insertTab(0, page1, "First");
    auto *combo = new QComboBox(&panel);
    combo->setObjectName("Combo");
    combo->setEditable(true);
    (new QSpinBox(&panel))->setObjectName("Spin");
    auto *radio = new TRadioGroup("Radio", &panel);
    radio->setObjectName("Radio");
    radio->setItems({"x", "y"});
    (new QTextEdit(&panel))->setObjectName("Rich");
    (new QListWidget(&panel))->setObjectName("List");
    auto *frame = new QFrame(&panel);
    (new QLineEdit(frame))->setObjectName("InFrame");
    (new TImage(frame))->setObjectName("Picture");
    auto *custom = new QLineEdit(&panel);
    custom->setObjectName("Custom");
    // The class-name property sets the class written in the descriptor.
    custom->setProperty(TRDBView::kClassNameProperty, "TMaskEdit");
    auto *scroll = new QScrollArea(&panel);
    auto *contents = new QWidget;
    (new QLineEdit(contents))->setObjectName("Scrolled");
    scroll->setWidget(contents);

    TRDBView view;
    view.SetPanel(&panel);
    // Each descriptor is a leading byte, a dot, the control's name, a dot and its class. Note that
    // Picture comes before InFrame.
    const QStringList expected = {"\x06.First.TEdit",      "\x01.Check1.TCheckBox",  "\x06.Memo2.TMemo",
                                  "\x06.Combo.TComboBox",  "\x01.Radio.TRadioGroup", "\x08.Rich.TRichEdit",
                                  "\x02.List.TListBox",    "\x09.Picture.TImage",    "\x06.InFrame.TEdit",
                                  "\x06.Custom.TMaskEdit", "\x06.Scrolled.TEdit"};
    QCOMPARE(Descriptors(view), expected);

    // Opening a file without descriptors gives it the panel's.
    view.SetFileName(Path());
    std::vector<std::string> keys;
    // Each field gets a hidden "RF." entry numbered in four digits.
    view.ListHiddenKeys(keys, "RF.");
    QCOMPARE(int(keys.size()), expected.size());
    // RF.0007 holds the eighth descriptor, the Picture's.
    QCOMPARE(QString::fromLatin1(view.HiddenEntryAsString("RF.0007")), expected[7]);

    // Another exclusion tag counts from the next binding on.
    view.SetExcludeTag(5);
    // A new exclusion tag does not rebind the controls already bound.
    QCOMPARE(view.FieldCount(), expected.size());
    view.SetPanel(&panel);
    QCOMPARE(view.FieldCount(), expected.size() + 1);
    // With -999 no longer excluded, the next SetPanel binds Hidden inside the box, right after
    // First.
    QCOMPARE(QString::fromLatin1(view.FieldDescriptor(1)), "\x06.Hidden.TEdit");
  }

  void refusesAFileMadeForOtherControls() {
    {
      QWidget panel;
      const QList<QLineEdit *> edits = Edits(panel, {"Name", "City"});
      TRDBView maker;
      maker.SetPanel(&panel);
      maker.SetFileName(Path());
      Save(maker, [&] { edits[0]->setText("Ann"); });
    }
    QWidget panel;
    const QList<QLineEdit *> edits = Edits(panel, {"Name", "Town"});
    edits[0]->setText("keep");
    TRDBView view;
    view.SetPanel(&panel);
    // The file's fields Name and City do not match Name and Town, so opening it is refused.
    QVERIFY_THROWS_TEXT(ERDBViewError, view.SetFileName(Path()), "File doesn't match panel");
    QVERIFY(view.FileName().empty());
    QVERIFY(!view.FileAssigned());
    // A refused file leaves the view without a file, the panel kept, and the controls untouched.
    QCOMPARE(Values(edits), QStringList({"keep", ""}));
    QCOMPARE(view.Panel(), &panel);

    // The same through the panel: bound first to the open file, then refused.
    TRDBView late;
    late.SetFileName(Path());
    // Binding the panel after the file is refused in the same way, and leaves no panel and no
    // fields.
    QVERIFY_THROWS_TEXT(ERDBViewError, late.SetPanel(&panel), "File doesn't match panel");
    QCOMPARE(late.Panel(), nullptr);
    QCOMPARE(late.FieldCount(), 0);
    QCOMPARE(Values(edits), QStringList({"keep", ""}));
  }

  void acceptsAFileWithMoreFieldsOrNoItems() {
    {
      QWidget panel;
      const QList<QLineEdit *> edits = Edits(panel, {"a", "b", "c"});
      TRDBView maker;
      maker.SetPanel(&panel);
      maker.SetFileName(Path("more.rdb"));
      Save(maker, [&] {
        edits[0]->setText("1");
        edits[1]->setText("2");
        edits[2]->setText("3");
      });
      // empty.rdb receives the three-field panel's descriptors but no items.
      maker.SetFileName(Path("empty.rdb"));
    }
    QWidget panel;
    const QList<QLineEdit *> edits = Edits(panel, {"a", "b"});
    TRDBView view;
    view.SetPanel(&panel);
    view.SetFileName(Path("more.rdb"));
    // A file with more fields than the panel is accepted, and the first two fields load into a and
    // b.
    QCOMPARE(Values(edits), QStringList({"1", "2"}));

    // Another panel's descriptors in a file without items give way.
    QWidget otherPanel;
    Edits(otherPanel, {"x"});
    TRDBView other;
    other.SetPanel(&otherPanel);
    other.SetFileName(Path("empty.rdb"));
    // A file without items takes the new panel's descriptors, and the extra ones are dropped.
    QCOMPARE(other.HiddenEntryAsString("RF.0000"), std::string("\x06.x.TEdit"));
    QVERIFY(!other.HiddenEntryExists("RF.0001"));
  }

  void editStatesSetTheLook() {
    QWidget panel;
    auto *edit = new QLineEdit(&panel);
    edit->setObjectName("Edit");
    auto *memo = new QPlainTextEdit(&panel);
    memo->setObjectName("Memo");
    // The panel is shown so that focus can be checked.
    panel.show();
    TRDBView view;
    view.SetPanel(&panel);
    view.SetFileName(Path());
    const QColor window = QPalette().color(QPalette::Base);
    const QColor silver(192, 192, 192);
    auto look = [&](const QColor &color, bool readOnly) {
      return edit->palette().color(QPalette::Base) == color && memo->palette().color(QPalette::Base) == color &&
             edit->isReadOnly() == readOnly && memo->isReadOnly() == readOnly;
    };
    // Outside insert and edit, the controls are read-only on a silver background.
    QVERIFY(look(silver, true));

    // Outside an insert or edit Post stores nothing, not even asking for a key.
    view.Post();
    QCOMPARE(view.Count(), 0);

    view.Insert();
    QVERIFY(look(window, false));
    // Insert moves focus to the first bound control.
    QCOMPARE(panel.focusWidget(), edit);
    Save(
        view, [&] { edit->setText("one"); }, false);
    QVERIFY(look(silver, true));
    QCOMPARE(view.Count(), 1);
    view.Edit();
    QVERIFY(look(window, false));
    edit->setText("changed");
    view.Cancel();
    QVERIFY(look(silver, true));
    // Cancel throws away the change and reloads the stored text.
    QCOMPARE(edit->text(), "one");
  }

  void aPanelThatGoesTakesItsBindings() {
    auto *panel = new QWidget;
    Edits(*panel, {"a", "b"});
    TRDBView view;
    view.SetPanel(panel);
    QCOMPARE(view.FieldCount(), 2);
    // Deleting the panel removes its bindings, so no field or control refers to the deleted
    // widgets.
    delete panel;
    QCOMPARE(view.Panel(), nullptr);
    QCOMPARE(view.FieldCount(), 0);
    QVERIFY(view.BoundControls().empty());

    QWidget other;
    Edits(other, {"c"});
    view.SetPanel(&other);
    QCOMPARE(view.FieldCount(), 1);
    // Setting no panel clears the fields as well.
    view.SetPanel(nullptr);
    QCOMPARE(view.FieldCount(), 0);
  }
};

// Widgets need a full application object.
QTEST_MAIN(TestRdbView)
#include "test_rdbview.moc"
