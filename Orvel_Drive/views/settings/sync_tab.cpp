/*
 * Builds the sync tab: a status section with sync-now and pause controls, a row per space with its
 * item count, the folder location button and the extension settings button. The constructor only
 * lays out controls; refresh fills every value from the model, running once at the end of the
 * constructor and on each changed() signal. The pause switch and sync now both act through the
 * model and show the result only once its changed() arrives.
 */
#include "Orvel_Drive/views/settings/sync_tab.h"

#include <string>

#include <QPushButton>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/divider.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/settings_row.h"
#include "Orvel_Drive/views/components/settings_section.h"
#include "Orvel_Drive/views/components/switch_button.h"
#include "Orvel_Drive/views/components/symbol_image.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "Orvel_Drive/views/settings/settings_texts.h"
#include "core/model/space.h"
#include "core/naming/item_ref.h"
#include "platform/text_format.h"

namespace orvel::app {
namespace {

// Labels a push button with a localization key and gives it an object name to find it by.
QPushButton* textButton(const char* key, const char* name) {
    auto* button = new QPushButton(buttonText(localizedText(key)));
    button->setObjectName(name);
    return button;
}

}  // namespace

SyncTab::SyncTab(AppModelInterface& model, Clock now, QWidget* parent)
    : QWidget(parent), model_(model), now_(std::move(now)) {
    setObjectName("syncTab");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto* status = new SettingsSection(localizedText("settings.sync.status"), this);
    status->setObjectName("statusSection");
    syncNow_ = textButton("menu.syncNow", "syncNowButton");
    connect(syncNow_, &QPushButton::clicked, this, [this] { model_.syncNow(); });
    // Title and detail start empty; the refresh at the end of the constructor fills them.
    statusRow_ = new SettingsRow({}, std::nullopt, syncNow_);
    statusRow_->setObjectName("statusRow");
    status->addRow(statusRow_);
    status->addRow(new Divider());
    pause_ = new SwitchButton();
    pause_->setObjectName("pauseSwitch");
    pause_->setAccessibleName(localizedText("settings.sync.pause"));
    connect(pause_, &SwitchButton::clicked, this, [this] {
        // The model flips the shared flag itself; the switch shows the flag,
        // not the click, until the model announces the change.
        pause_->setChecked(model_.paused());
        model_.togglePause();
    });
    status->addRow(
        new SettingsRow(localizedText("settings.sync.pause"), localizedText("settings.sync.pause.detail"), pause_));
    column->addWidget(status);

    auto* folders = new SettingsSection(localizedText("settings.sync.folders"), this);
    folders->setObjectName("foldersSection");
    for (Space space : allSpaces) {
        const bool personal = space == Space::personal;
        auto* symbol = new SymbolImage(personal ? "person.fill" : "person.3.fill", 16, Palette::secondary(palette()));
        symbol->setObjectName("folderSymbol");
        auto* row = new SettingsRow(qText(ItemRef::folderName(space)), QString(), symbol);
        row->setObjectName(QString("folderRow.") + qText(rawValue(space)));
        // Index 0 holds the personal space and 1 every other space; refresh writes counts by the
        // same rule.
        folderRows_[personal ? 0 : 1] = row;
        folders->addRow(row);
        // A divider follows only the personal row.
        if (personal) folders->addRow(new Divider());
    }
    folders->addRow(new Divider());
    finder_ = textButton("footer.finder", "finderButton");
    connect(finder_, &QPushButton::clicked, this, [this] { model_.openInFinder(); });
    folders->addRow(new SettingsRow(localizedText("settings.sync.location"),
                                    localizedText("settings.sync.location.detail"), finder_));
    column->addWidget(folders);

    auto* extension = new SettingsSection(std::nullopt, this);
    extension->setObjectName("extensionSection");
    auto* extensionSettings = textButton("action.openSystemSettings", "extensionSettingsButton");
    connect(extensionSettings, &QPushButton::clicked, this, [this] { model_.openExtensionSettings(); });
    extension->addRow(new SettingsRow(localizedText("settings.sync.extension"),
                                      localizedText("settings.sync.extension.detail"), extensionSettings));
    column->addWidget(extension);
    column->addStretch(1);

    connect(&model_, &AppModelInterface::changed, this, &SyncTab::refresh);
    refresh();
}

void SyncTab::refresh() {
    // Without sign-in the sync, pause and folder controls are disabled; being paused also disables
    // sync now, so signed in and paused leaves pause and the folder button usable.
    const bool signedIn = model_.phase() == Phase::signedIn;
    const bool paused = model_.paused();
    statusRow_->setTitle(settings::statusTitle(model_.status()));
    // The detail is none without a last sync; now_ is read on each refresh, so the relative time
    // moves only when the model changes.
    statusRow_->setDetail(settings::lastSyncText(model_.lastSyncAt(), now_()));
    syncNow_->setEnabled(signedIn && !paused);
    pause_->setChecked(paused);
    pause_->setEnabled(signedIn);
    finder_->setEnabled(signedIn);
    for (Space space : allSpaces) {
        const auto count = model_.counts().find(space);
        // A space missing from counts shows 0 items.
        const std::int64_t items = count == model_.counts().end() ? 0 : count->second;
        folderRows_[space == Space::personal ? 0 : 1]->setDetail(
            qText(formatText(localized("settings.sync.items %lld"), {items})));
    }
}

}  // namespace orvel::app
