/*
 * Runs the "Auto Extractor" tab: StartdaClick gathers the URL, batch list, sites, category types
 * and action host rewrites and starts the AutoExtractor. The extractor's signals drive the rest:
 * fetching clears the table and editor and lights the lamp green, analysed fills the DatabasePage
 * editor through showAnalysis and acts on the outcome, and failed shows the partial result and
 * reports the error. The sheet writes directly into the editor's public members and calls its
 * methods, so the page must outlive the sheet.
 */
#include "workbench/window/extractorsheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/gui/errorsink.h"
#include "platform/gui/messages.h"
#include "platform/gui/typinglimit.h"
#include "sites/categorymap.h"
#include "sites/formvariabletable.h"
#include "sites/programsettings.h"
#include "workbench/formats/workbenchstate.h"
#include "workbench/window/controls.h"
#include "workbench/window/databasepage.h"
#include "workbench/window/lamp.h"
#include "workbench/window/sitenames.h"

AutoExtractorSheet::AutoExtractorSheet(const WorkbenchState &state, DatabasePage &editor, AutoExtractor &extractor,
                                       QWidget *parent)
    : QWidget(parent), state_(state), editor_(editor), extractor_(extractor) {
  buildSheet();
  connectGuarded(Startda, &QPushButton::clicked, this, &AutoExtractorSheet::StartdaClick);
  connectGuarded(Stopda, &QPushButton::clicked, this, &AutoExtractorSheet::StopdaClick);
  connectGuarded(&extractor_, &AutoExtractor::refused, this, &AutoExtractorSheet::refused);
  connectGuarded(&extractor_, &AutoExtractor::siteExists, this, &AutoExtractorSheet::siteExists);
  connectGuarded(&extractor_, &AutoExtractor::fetching, this, &AutoExtractorSheet::fetching);
  connectGuarded(&extractor_, &AutoExtractor::analysed, this, &AutoExtractorSheet::analysed);
  connectGuarded(&extractor_, &AutoExtractor::failed, this, &AutoExtractorSheet::failed);
  connect(&extractor_, &AutoExtractor::errorRaised, this, &reportError);
}

void AutoExtractorSheet::buildSheet() {
  auto *layout = new QVBoxLayout(this);
  auto *controls = new QHBoxLayout;
  Edit1 = named<QLineEdit>("Edit1", QStringLiteral("http://"));
  noLengthLimit(Edit1);
  Startda = button("Startda", QStringLiteral("Get"));
  Stopda = button("Stopda", QStringLiteral("Abort"));
  // Abort stays disabled until fetching enables it.
  Stopda->setEnabled(false);
  Panel10 = named<TLamp>("Panel10");
  controls->addWidget(new QLabel(QStringLiteral("URL:")));
  controls->addWidget(Edit1, 1);
  controls->addWidget(Startda);
  controls->addWidget(Stopda);
  controls->addWidget(Panel10);
  layout->addLayout(controls);

  ListView1 = named<QTreeWidget>("ListView1");
  ListView1->setColumnCount(2);
  ListView1->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
  ListView1->setRootIsDecorated(false);
  // One row per caption with an empty value; showFormVariables only rewrites column 1 of these
  // rows.
  for (const QString &caption : formvariables::captions()) new QTreeWidgetItem(ListView1, {caption, QString()});
  layout->addWidget(ListView1, 1);
}

void AutoExtractorSheet::StartdaClick() {
  AutoExtractor::Input input;
  input.url = Edit1->text();
  input.batchList = state_.BatchList;
  input.sites = state_.siteDatabase();
  input.categoryTypes = categorymap::categoryTypes(*state_.CategoryMap);
  // The rewrites are read from the program settings again at every start.
  input.actionHostRewrites = parseActionHostRewrites(readProgramSettings(state_.AppPath).ActionHostRewrites);
  extractor_.start(input);
}

void AutoExtractorSheet::StopdaClick() { extractor_.abort(); }

void AutoExtractorSheet::ConfirmAddSite() {
  // Confirming clicks the page's Add button, so the site passes every check in BaseAddClick.
  if (messages::question(AutoExtractor::ConfirmAddText, AutoExtractor::ConfirmAddCaption)) editor_.BaseAdd->click();
}

void AutoExtractorSheet::showFormVariables(const QStringList &values) {
  // Updates are switched off around the loop so the table repaints once.
  ListView1->setUpdatesEnabled(false);
  // Values beyond the table's rows, and rows beyond the values, are left alone.
  for (int row = 0; row < values.size() && row < ListView1->topLevelItemCount(); ++row)
    ListView1->topLevelItem(row)->setText(1, values[row]);
  ListView1->setUpdatesEnabled(true);
}

QString AutoExtractorSheet::methodRow() const { return ListView1->topLevelItem(formvariables::MethodRow)->text(1); }

// The method row keeps what it showed: a form without an action tells no
// method.
void AutoExtractorSheet::emptyFormVariables() {
  QStringList values(formvariables::RowCount);
  values[formvariables::MethodRow] = methodRow();
  showFormVariables(values);
}

void AutoExtractorSheet::refillFormVariables() {
  // Keeps the table's own method row, not the one from the radio pair.
  showFormVariables(formvariables::rowsOf(editor_.editorDefinition(), methodRow()));
}

void AutoExtractorSheet::refused(const QString &text, const QString &caption) { messages::warning(text, caption); }

void AutoExtractorSheet::siteExists(const QString &siteName, const QString &text, const QString &caption) {
  emptyFormVariables();
  editor_.ClearSiteEditor();
  // A name missing from the list leaves the selection as it was, and ShowSelectedSite then shows
  // that site.
  if (const int row = editor_.KeyList->row(siteName); row >= 0) editor_.KeyList->setCurrentRow(row);
  editor_.ShowSelectedSite();
  messages::warning(text, caption);
}

void AutoExtractorSheet::fetching() {
  emptyFormVariables();
  Startda->setEnabled(false);
  Stopda->setEnabled(true);
  Panel10->setColor(TLamp::Green);
  editor_.ClearSiteEditor();
}

void AutoExtractorSheet::analysed(AutoExtractor::Outcome outcome, const formanalyser::WorkbenchAnalysis &analysis) {
  showAnalysis(analysis);
  switch (outcome) {
    case AutoExtractor::Outcome::RequirementsNotMet:
      messages::warning(AutoExtractor::RequirementsNotMetText, AutoExtractor::RequirementsNotMetCaption);
      editor_.ClearSiteEditor();
      break;
    case AutoExtractor::Outcome::MeetsRequirements:
      ConfirmAddSite();
      break;
    case AutoExtractor::Outcome::CategoryTypeUnknown:
      // The user picks a type and adds the site with "Add".
      break;
  }
  // The table is refilled after the outcome handling, so a site just added through ConfirmAddSite
  // is reflected. extractionEnded is emitted only here, not on failure.
  showIdle();
  refillFormVariables();
  emit extractionEnded();
}

void AutoExtractorSheet::failed(const formanalyser::WorkbenchAnalysis &partial, const QString &message) {
  showAnalysis(partial);
  showIdle();
  reportError(message);
}

// The editor is emptied again first: a site the user showed in it during the
// fetch must not mix into the new one.
void AutoExtractorSheet::showAnalysis(const formanalyser::WorkbenchAnalysis &analysis) {
  editor_.ClearSiteEditor();
  editor_.showDefinition(analysis.definition);
  // Without a form, Cat_Type, the category list and the option list are left untouched.
  if (!analysis.formFound) return;
  // Set in code, the type does not run the box's own handler; the category
  // list follows it here.
  if (analysis.categoryType > 0 && analysis.categoryType <= editor_.Cat_Type->count())
    editor_.Cat_Type->setCurrentIndex(analysis.categoryType - 1);
  editor_.fillCategoryList(editor_.Cat_Type->currentText());
  emit optionListAnalysed(analysis.optionList);
}

void AutoExtractorSheet::showIdle() {
  Startda->setEnabled(true);
  Stopda->setEnabled(false);
  Panel10->setColor(TLamp::Red);
}
