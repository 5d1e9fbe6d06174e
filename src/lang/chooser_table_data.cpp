// SPDX-License-Identifier: MIT
#include "lang/translation_table.h"

namespace zarnik {
namespace {

// The destination chooser's own table: key, English, French.
constexpr std::string_view kChooserWords[] = {
    // clang-format off
    "lbDestCap", "Choose the destination folder for the rebuilt file", "Choisir le dossier cible pour le fichier, une fois reconstruit.",
    "btnOKCap", "OK", "OK",
    "frmDestCap", "Choose folder", "Choisir dossier",
    "SelFolder", "Please select a folder", "Veuillez sélectionner un dossier",
    "SelOtherFolder", "Please select a folder on another drive", "Veuillez sélectionner un dossier sur un autre lecteur",
    "NotEnoughSpace", "There is not enough space on the drive you have selected for the rebuilt file.", "Il n'y a pas assez d'espace libre sur le disque que vous avez sélectionné pour le fichier.",
    "Error", "Error", "Erreur",
    "btnCancelCap", "Cancel", "Annuler",
    "lbPathCap", "&Folder:", "&Dossier :",
    "btnNewFolderCap", "&New Folder", "&Nouveau dossier",
    "NewFolderPrompt", "Name of the new folder:", "Nom du nouveau dossier :",
    "NewFolderName", "New Folder", "Nouveau dossier",
    "NewFolderFailed", "Unable to create the folder", "Impossible de créer le dossier",
    "NoSuchFolder", "There is no such folder", "Ce dossier n'existe pas",
    // clang-format on
};

}  // namespace

// Returns a view over the static array, so it stays valid for the whole run and copies nothing.
// The words come in groups of three, so a table built on them has to keep its default of two
// languages: another count would change the stride and compare keys with texts. With French
// active, "SelFolder" matches at index 9 and the answer comes from 9 + 1 + 1 = 11.
std::span<const std::string_view> ChooserTableWords() {
    return kChooserWords;
}

}  // namespace zarnik
