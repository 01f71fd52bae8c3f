/*
 * Builds the help page around one HTML viewer with images shown. Pages load from paths under the
 * application directory.
 */
#include "workbench/window/helppage.h"

#include <QVBoxLayout>

#include "platform/gui/errorsink.h"
#include "platform/gui/htmllite.h"
#include "workbench/formats/workbenchstate.h"
#include "workbench/window/controls.h"

HelpPage::HelpPage(const WorkbenchState &state, QWidget *parent) : QWidget(parent), state_(state) {
  auto *layout = new QVBoxLayout(this);
  Help1 = named<ThtmlLite>("Help1");
  Help1->setViewImages(true);
  layout->addWidget(Help1);
  Help1->OnHotSpotClick = [this](const QString &url, bool &handled) {
    guard([&] { Help1HotSpotClick(url, handled); });
  };
}

void HelpPage::load(const QString &relativePath) { Help1->LoadFromFile(state_.AppPath + relativePath); }

// Links that start at the root resolve against the application directory.
void HelpPage::Help1HotSpotClick(const QString &, bool &Handled) {
  Help1->setServerRoot(state_.AppPath);
  // Handled stays false, so the viewer still follows the link itself, now against the root set
  // above.
  Handled = false;
}
