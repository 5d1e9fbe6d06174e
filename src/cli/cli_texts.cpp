// SPDX-License-Identifier: MIT
#include "cli/cli_texts.h"

#include <cstddef>
#include <vector>

#include "cli/cli_common.h"
#include "lang/translation_table.h"

namespace zarnik::cli {
namespace {

// Paragraphs are single lines here: HelpText wraps them to the terminal's 80 columns.
constexpr std::string_view kWords[] = {
    // clang-format off
    "Usage", "Usage: ", "Utilisation : ",
    "OptionsHeading", "Options:", "Options :",
    "GlobalHeading", "Options of every command (also before the command):", "Options de toutes les commandes (aussi avant la commande) :",
    "CommandsHeading", "Commands:", "Commandes :",
    "TryHelp", "Try '%1 --help' for more information.", "Utilisez « %1 --help » pour plus d'informations.",

    "UsageNone", "zarnik-cli [OPTION]... COMMAND [ARGUMENT]...", "zarnik-cli [OPTION]... COMMANDE [ARGUMENT]...",
    "AboutNone", "Cuts a file into numbered portions and joins them back.", "Découpe un fichier en morceaux numérotés et les rassemble.",
    "CmdSplit", "cut SOURCE (- for standard input) into portions", "découpe SOURCE (- pour l'entrée standard) en morceaux",
    "CmdInfo", "print the header of a split set", "affiche l'en-tête d'un fichier scindé",
    "CmdRebuild", "rebuild the original file from its split set", "reconstruit le fichier d'origine à partir de ses morceaux",
    "CmdVerify", "read a whole split set and say whether it is whole", "lit tout un fichier scindé et dit s'il est intact",
    "CmdRepair", "restore missing or damaged portions from recovery files", "restaure les morceaux manquants ou endommagés à partir des fichiers de récupération",
    "CmdCompareFiles", "compare two files", "compare deux fichiers",
    "CmdCompareSet", "compare a split set with its original file", "compare un fichier scindé avec son fichier d'origine",
    "CmdList", "list the split sets in DIR", "liste les fichiers scindés de DOSSIER",
    "CmdSearch", "print every first portion below DIR", "affiche chaque premier morceau sous DOSSIER",
    "FooterNone", "'zarnik-cli COMMAND --help' describes a command. Long options may be abbreviated as long as they stay unambiguous; - names standard input or output where a file is expected, ./- a file named -. Results go to standard output, errors to standard error. Exit status: 0 success, 1 a damaged split set (for compare: the files differ; for search: nothing found), 2 bad usage or trouble (a file that cannot be read, a missing folder, a refusal, a cancel).", "« zarnik-cli COMMANDE --help » décrit une commande. Les options longues peuvent être abrégées tant qu'elles restent sans ambiguïté ; - désigne l'entrée ou la sortie standard là où un fichier est attendu, ./- un fichier nommé -. Les résultats vont sur la sortie standard, les erreurs sur la sortie d'erreur. Code de sortie : 0 succès, 1 fichier scindé endommagé (pour compare : les fichiers diffèrent ; pour search : rien trouvé), 2 mauvaise utilisation ou problème (un fichier illisible, un dossier absent, un refus, une annulation).",

    "UsageSplit", "zarnik-cli split [OPTION]... SOURCE", "zarnik-cli split [OPTION]... SOURCE",
    "AboutSplit", "Cuts SOURCE into portions SOURCE.1, SOURCE.2 ... in DIR (default: the source's folder). With SOURCE -, standard input is read: it is first kept in a temporary file without a name in DIR (default: the current folder), which must have room for it, since the header needs its size; the portions are named after --name (default: stdin).", "Découpe SOURCE en morceaux SOURCE.1, SOURCE.2 ... dans DOSSIER (par défaut : le dossier de la source). Avec SOURCE -, l'entrée standard est lue : elle est d'abord gardée dans un fichier temporaire sans nom dans DOSSIER (par défaut : le dossier courant), qui doit avoir la place de la contenir, car l'en-tête a besoin de sa taille ; les morceaux sont nommés d'après --name (par défaut : stdin).",
    "UsageInfo", "zarnik-cli info [OPTION]... PORTION", "zarnik-cli info [OPTION]... MORCEAU",
    "AboutInfo", "Prints the header of the split set whose first portion is PORTION.", "Affiche l'en-tête du fichier scindé dont MORCEAU est le premier morceau.",
    "UsageRebuild", "zarnik-cli rebuild [OPTION]... PORTION", "zarnik-cli rebuild [OPTION]... MORCEAU",
    "AboutRebuild", "Rebuilds the original file from the split set that PORTION belongs to, into DIR (default: the set's folder) under its stored name, or into FILE; with -o -, onto standard output. A checksum file NAME.sha256 beside the portions is checked: one that cannot be read, that belongs to another set, or that the rebuilt data does not match stops the rebuild and is named. Onto standard output these checks come after the data: a failure then says that the data written is incomplete.", "Reconstruit le fichier d'origine à partir du fichier scindé auquel appartient MORCEAU, dans DOSSIER (par défaut : le dossier des morceaux) sous son nom enregistré, ou dans FICHIER ; avec -o -, sur la sortie standard. Un fichier de sommes de contrôle NOM.sha256 à côté des morceaux est vérifié : s'il est illisible, appartient à un autre fichier scindé ou ne correspond pas aux données reconstruites, la reconstruction s'arrête et le nomme. Sur la sortie standard, ces vérifications suivent les données : un échec dit alors que les données écrites sont incomplètes.",
    "UsageCompare", "zarnik-cli compare [OPTION]... FILE1 FILE2\n       zarnik-cli compare [OPTION]... PORTION", "zarnik-cli compare [OPTION]... FICHIER1 FICHIER2\n              zarnik-cli compare [OPTION]... MORCEAU",
    "AboutCompare", "Compares two files, or the split set that PORTION belongs to with its original file, and prints the verdict. Exit status 0 when they are the same, 1 when they differ (or the split set is damaged), 2 when a file cannot be read.", "Compare deux fichiers, ou le fichier scindé auquel appartient MORCEAU avec son fichier d'origine, et affiche le verdict. Code de sortie 0 s'ils sont identiques, 1 s'ils diffèrent (ou si le fichier scindé est endommagé), 2 si un fichier est illisible.",
    "UsageVerify", "zarnik-cli verify [OPTION]... PORTION", "zarnik-cli verify [OPTION]... MORCEAU",
    "AboutVerify", "Reads the whole split set that PORTION belongs to and writes nothing. Prints the portions read and the verdict; exit status 0 only when the set is whole, 1 when it has a fault, 2 when a portion cannot be read. A checksum file NAME.sha256 is checked too, and so are the portions against recovery files NAME.par2.", "Lit tout le fichier scindé auquel appartient MORCEAU sans rien écrire. Affiche les morceaux lus et le verdict ; code de sortie 0 seulement si le fichier scindé est intact, 1 s'il a un défaut, 2 si un morceau est illisible. Un fichier de sommes de contrôle NOM.sha256 est vérifié aussi, ainsi que les morceaux d'après les fichiers de récupération NOM.par2.",
    "UsageRepair", "zarnik-cli repair [OPTION]... PORTION", "zarnik-cli repair [OPTION]... MORCEAU",
    "AboutRepair", "Restores in place the missing and damaged portions of the split set that PORTION (any of its portions or recovery files) belongs to, from its recovery files NAME.par2 and NAME.volA+B.par2. When the repair cannot be done, every portion is left as it was.", "Restaure sur place les morceaux manquants et endommagés du fichier scindé auquel appartient MORCEAU (l'un de ses morceaux ou fichiers de récupération), à partir de ses fichiers de récupération NOM.par2 et NOM.volA+B.par2. Si la réparation est impossible, tous les morceaux restent tels quels.",
    "UsageList", "zarnik-cli list [OPTION]... DIR", "zarnik-cli list [OPTION]... DOSSIER",
    "AboutList", "Lists the split sets in DIR: portion, date, original name and size, tab-separated.", "Liste les fichiers scindés de DOSSIER : morceau, date, nom et taille d'origine, séparés par des tabulations.",
    "UsageSearch", "zarnik-cli search [OPTION]... DIR", "zarnik-cli search [OPTION]... DOSSIER",
    "AboutSearch", "Prints every first portion (.1) found below DIR.", "Affiche chaque premier morceau (.1) trouvé sous DOSSIER.",

    "ValueLANG", "LANG", "LANGUE",
    "ValueDIR", "DIR", "DOSSIER",
    "ValueFILE", "FILE", "FICHIER",
    "ValueSIZE", "SIZE", "TAILLE",
    "ValueLEVEL", "LEVEL", "NIVEAU",
    "ValueN", "N", "N",
    "ValueSYSTEM", "SYSTEM", "SYSTÈME",
    "ValueAMOUNT", "AMOUNT", "QUANTITÉ",
    "ValueNAME", "NAME", "NOM",
    "OptLang", "language of the messages: en or fr (default: from LANGUAGE, LC_ALL, LC_MESSAGES or LANG)", "langue des messages : en ou fr (par défaut : d'après LANGUAGE, LC_ALL, LC_MESSAGES ou LANG)",
    "OptQuiet", "print nothing when all goes well: no progress line, success message or verdict (errors still go to standard error)", "n'affiche rien quand tout va bien : ni ligne de progression, ni message de succès, ni verdict (les erreurs vont toujours sur la sortie d'erreur)",
    "OptHelp", "display this help and exit", "affiche cette aide et quitte",
    "OptVersion", "output version information and exit", "affiche la version et quitte",
    "OptDest", "folder to write into", "dossier où écrire",
    "OptDest.split", "folder of the portions (default: the source's)", "dossier des morceaux (par défaut : celui de la source)",
    "OptDest.rebuild", "rebuild into DIR under the stored name (default: the set's folder)", "reconstruit dans DOSSIER sous le nom enregistré (par défaut : le dossier des morceaux)",
    "OptOutput", "rebuild into FILE; - writes onto standard output", "reconstruit dans FICHIER ; - écrit sur la sortie standard",
    "OptSize", "portion size: 720K, 1.44M (default), 1.63M, free (fills each disk), fat32 (4 GiB - 1), cd, dvd, dvd-dl, bd, mail (20 MiB), BYTES, or a whole number with K, M or G in powers of 1024 (25M = 26,214,400 bytes); at least 60,000 bytes", "taille des morceaux : 720K, 1.44M (par défaut), 1.63M, free (remplit chaque disque), fat32 (4 Gio - 1), cd, dvd, dvd-dl, bd, mail (20 Mio), OCTETS, ou un nombre entier suivi de K, M ou G en puissances de 1024 (25M = 26 214 400 octets) ; au moins 60 000 octets",
    "OptCompress", "compress the data: fastest, normal or best", "compresse les données : fastest, normal ou best",
    "OptParts", "cut into N portions (2 or more) of one size, the last one smaller; compressed data, whose size is known only once it is written, into at most N; not with --size", "découpe en N morceaux (2 ou plus) de même taille, le dernier plus petit ; des données compressées, dont la taille n'est connue qu'une fois écrites, en N au plus ; pas avec --size",
    "OptThreads", "compress on N threads (default: one per core, at most 14); 1 makes one deflate over the whole file, more the same bytes for any N", "compresse sur N fils d'exécution (par défaut : un par cœur, 14 au plus) ; 1 fait une seule compression de tout le fichier, davantage les mêmes octets quel que soit N",
    "OptSelfRebuilding", "make the first portion SOURCE.exe, a program that rebuilds the file without Zarnik, for linux (default) or windows", "fait du premier morceau SOURCE.exe, un programme qui reconstruit le fichier sans Zarnik, pour linux (par défaut) ou windows",
    "OptChecksum", "also write SOURCE.sha256, which 'sha256sum -c' checks", "écrit aussi SOURCE.sha256, que « sha256sum -c » vérifie",
    "OptRecovery", "also write PAR 2.0 recovery files: AMOUNT is a number of lost portions any of which can be rebuilt (1p, 2p, 3p) or, for scattered damage, a percentage of the set (10 or 10%); 0, the default, writes none", "écrit aussi des fichiers de récupération PAR 2.0 : QUANTITÉ est un nombre de morceaux perdus, quels qu'ils soient, qui peuvent être reconstruits (1p, 2p, 3p) ou, pour des dommages épars, un pourcentage du fichier scindé (10 ou 10%) ; 0, par défaut, n'en écrit aucun",
    "OptName", "with SOURCE -: the name stored in the set and given to the portions (default: stdin)", "avec SOURCE - : le nom enregistré dans le fichier scindé et donné aux morceaux (par défaut : stdin)",
    "OptOverwrite", "replace existing files without asking", "remplace les fichiers existants sans demander",
    "OptIgnoreChecksum", "do not read the checksum file NAME.sha256 beside the set", "ne lit pas le fichier de sommes de contrôle NOM.sha256 à côté des morceaux",

    "ErrUnknownOption", "unrecognized option '%1'", "option non reconnue « %1 »",
    "ErrInvalidShort", "invalid option -- '%1'", "option non valide -- « %1 »",
    "ErrAmbiguous", "option '%1' is ambiguous; possibilities: %2", "l'option « %1 » est ambiguë ; possibilités : %2",
    "ErrNoValue", "option '%1' doesn't allow an argument", "l'option « %1 » ne prend pas d'argument",
    "ErrNeedsValue", "option '%1' requires an argument", "l'option « %1 » exige un argument",
    "ErrLanguage", "unknown language '%1' (en or fr)", "langue inconnue « %1 » (en ou fr)",
    "ErrNoCommand", "missing command", "commande manquante",
    "ErrUnknownCommand", "unknown command '%1'", "commande inconnue « %1 »",
    "ErrMissingOperand", "missing operand: %1", "opérande manquant : %1",
    "ErrExtraOperand", "extra operand '%1'", "opérande en trop « %1 »",
    "ErrSize", "unknown portion size '%1'", "taille de morceau inconnue « %1 »",
    "ErrCompress", "unknown compression level '%1' (fastest, normal or best)", "niveau de compression inconnu « %1 » (fastest, normal ou best)",
    "ErrParts", "--parts needs a whole number of portions, 2 or more, not '%1'", "--parts demande un nombre entier de morceaux, 2 ou plus, pas « %1 »",
    "ErrSizeAndParts", "--size and --parts cannot be given together", "--size et --parts ne peuvent pas être donnés ensemble",
    "ErrThreads", "--threads needs a number from 1 to 9999, not '%1'", "--threads demande un nombre de 1 à 9999, pas « %1 »",
    "ErrSystem", "unknown system '%1' for --self-rebuilding (linux or windows)", "système inconnu « %1 » pour --self-rebuilding (linux ou windows)",
    "ErrRecovery", "--recovery takes a number of lost portions (1p, 2p …) or a percentage from 0 to 100 (10 or 10%), not '%1'", "--recovery prend un nombre de morceaux perdus (1p, 2p …) ou un pourcentage de 0 à 100 (10 ou 10%), pas « %1 »",
    "ErrDestAndOutput", "give --dest or --output, not both", "donnez --dest ou --output, pas les deux",
    "ErrNameWithoutStdin", "--name is only for a split of standard input (SOURCE -)", "--name ne sert qu'à scinder l'entrée standard (SOURCE -)",
    "ErrBadName", "--name takes a file name, not '%1'", "--name prend un nom de fichier, pas « %1 »",
    "ErrNotFolder", "%1: not a folder", "%1 : n'est pas un dossier",
    "ErrNoSuchFolder", "%1: no such folder", "%1 : ce dossier n'existe pas",
    "ErrFolderUnreadable", "%1: cannot open the folder", "%1 : impossible d'ouvrir le dossier",
    "ErrWrite", "write error: %1", "erreur d'écriture : %1",
    // Password protection.
    "OptEncrypt", "protect the set with a password, asked twice on the terminal without echo; the data, the original's name and size are sealed, the portions' own names still show the name", "protège le fichier scindé par un mot de passe, demandé deux fois sur le terminal sans écho ; les données, le nom et la taille de l'original sont scellés, les noms des morceaux montrent toujours le nom",
    "OptPasswordFile", "read the password from FILE (a final line end is not part of it); with 'rebuild -o -' each chunk reaches standard output once it is authenticated, before the set's end is: a fault found later ends with a message and a non-zero exit", "lit le mot de passe dans FICHIER (une fin de ligne finale n'en fait pas partie) ; avec « rebuild -o - » chaque bloc arrive sur la sortie standard dès qu'il est authentifié, avant la fin du fichier scindé : un défaut trouvé ensuite finit par un message et un code de sortie non nul",
    "OptPasswordFd", "read the password from descriptor N, to its end", "lit le mot de passe sur le descripteur N, jusqu'à sa fin",
    "OptPassword", "refused: a password on the command line can be read by every user of the machine", "refusé : un mot de passe sur la ligne de commande peut être lu par tout utilisateur de la machine",
    "PromptPassword", "Password: ", "Mot de passe : ",
    "PromptPasswordAgain", "Password again: ", "Mot de passe à nouveau : ",
    "ErrPasswordsDiffer", "the two passwords differ; nothing was written", "les deux mots de passe diffèrent ; rien n'a été écrit",
    "ErrPasswordNoTerminal", "no terminal to ask the password on: give --password-file=FILE or --password-fd=N", "aucun terminal où demander le mot de passe : donnez --password-file=FICHIER ou --password-fd=N",
    "ErrPasswordTooLong", "the password is longer than 1024 bytes", "le mot de passe dépasse 1024 octets",
    "ErrPasswordRead", "cannot read the password from %1: %2", "impossible de lire le mot de passe depuis %1 : %2",
    "ErrPasswordFd", "--password-fd needs an open descriptor number, not '%1'", "--password-fd demande le numéro d'un descripteur ouvert, pas « %1 »",
    "ErrPasswordOnCommandLine", "a password is never taken from the command line, where every user of the machine can read it (ps, /proc); use --encrypt (asked on the terminal), --password-file=FILE or --password-fd=N", "un mot de passe n'est jamais pris sur la ligne de commande, où tout utilisateur de la machine peut le lire (ps, /proc) ; utilisez --encrypt (demandé sur le terminal), --password-file=FICHIER ou --password-fd=N",
    "ErrPasswordStdin", "standard input carries the data: give the password with --password-file, another --password-fd or on the terminal", "l'entrée standard porte les données : donnez le mot de passe avec --password-file, un autre --password-fd ou sur le terminal",
    "ErrPasswordTwoSources", "give either --password-file or --password-fd, not both", "donnez soit --password-file soit --password-fd, pas les deux",
    "ErrIncomplete", "the data written to standard output is incomplete", "les données écrites sur la sortie standard sont incomplètes",
    "ErrStdinSpool", "cannot keep standard input in %1: %2", "impossible de garder l'entrée standard dans %1 : %2",
    "ErrStdinRead", "cannot read standard input: %1", "impossible de lire l'entrée standard : %1",
    "ErrStdinClosed", "standard input is closed: there is no data to split (give it on standard input, or name a file as SOURCE)", "l'entrée standard est fermée : il n'y a pas de données à scinder (donnez-les sur l'entrée standard, ou nommez un fichier comme SOURCE)",
    "ErrStdinEmpty", "standard input is empty: there is nothing to split", "l'entrée standard est vide : il n'y a rien à scinder",
    "ErrWindowsStubs", "this build cannot make a Windows self-rebuilder: its stub data files (Zarnikw*.dat) are not beside the program. Build Zarnik with the MinGW-w64 cross compiler installed (scripts/setup), or use --self-rebuilding for Linux.", "cette version ne peut pas créer de fichier autoreconstructible pour Windows : ses fichiers de données (Zarnikw*.dat) ne sont pas à côté du programme. Compilez Zarnik avec le compilateur croisé MinGW-w64 installé (scripts/setup), ou utilisez --self-rebuilding pour Linux.",
    // clang-format on
};

// Columns of a help line. Wrap lets a line fill up to column 80 exactly and breaks before a word
// that would pass it. Line breaks are put in by Wrap here, so the texts in kWords can stay whole
// paragraphs.
constexpr std::size_t kWidth = 80;
// Column, counted from 0, where the explanation of an option or command starts, which leaves 80 -
// 30 = 50 columns for the text. HelpRow and CommandRow both pad to it and give it to Wrap as
// indent and as starting column, so the three must keep using the same value or continuation lines
// fall out of step with the first.
constexpr std::size_t kTextColumn = 30;

// The one table of translations, built from kWords on the first call and kept to the end of the
// program. It is returned as a mutable reference because Text switches its active language. Inside
// this file a plain Table() means this one; the rows of the options are reached as
// options::Table().
TranslationTable& Table() {
    static TranslationTable table(kWords);
    return table;
}

// Says whether a text exists under exactly this key. HelpRow needs the answer before it
// translates, to choose between a text written for one command and the general one. It reads
// kWords itself, so the active language plays no part in the result.
bool HasText(std::string_view key) {
    // kWords is a flat run of triples: key, English, French. Stepping by 3 looks at the keys
    // alone, so "DIR", which is the English text of "ValueDIR", is not taken for a key. An entry
    // with a string too few or too many, or a comma lost between two literals, would shift all the
    // entries after it.
    for (std::size_t i = 0; i < std::size(kWords); i += 3) {
        if (kWords[i] == key) {
            return true;
        }
    }
    return false;
}

// Columns a text takes on the terminal: its characters, not its UTF-8 bytes.
std::size_t Columns(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) {
        // In UTF-8 the second and later bytes of a character have the form 10xxxxxx, which masked
        // with 0xC0 gives 0x80; they add nothing, and the leading byte adds 1. "SYSTÈME" is 8
        // bytes but 7 columns. The count assumes characters one column wide, as the letters and
        // marks of the English and French texts are.
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

// The words of `text`, each with what French typography keeps on its line: the ":", ";",
// "?", "!" or "»" after it and the "«" before it.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    // Set when the word just stored was "«", so that the next one is joined to it.
    bool glueNext = false;
    while (!text.empty()) {
        // Only the plain space separates words. A newline would stay inside its word and upset
        // Wrap's column count, so texts meant for wrapping must be single lines.
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        // The last word has no space after it: substr above then took the rest of the text, and
        // the empty view set here ends the loop. `word` stays valid, since it points into the
        // caller's characters and not into `text` itself.
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        // Two spaces in a row, or one at the start, give an empty word. Skipping it folds runs of
        // spaces into one and leaves glueNext as it was, so a "«" followed by two spaces still
        // holds on to its word.
        if (word.empty()) {
            continue;
        }
        // Marks that must not begin a line. They count when they stand alone between spaces, as
        // French writes them; the English "Options:" is a single word already and needs no
        // joining.
        const bool closing = word == ":" || word == ";" || word == "?" || word == "!" || word == "»";
        // The joined pieces become one entry with a space inside, which Wrap cannot break. "«
        // zarnik-cli COMMANDE --help »" gives three entries: "« zarnik-cli", "COMMANDE" and
        // "--help »". A mark that opens the text has nothing before it to join, so the test for an
        // empty list keeps back() from being called on it.
        if (!words.empty() && (closing || glueNext)) {
            words.back().append(" ").append(word);
        } else {
            words.emplace_back(word);
        }
        glueNext = word == "«";
    }
    return words;
}

// `text` in lines of at most kWidth columns, each after `indent` spaces but the first,
// which starts at column `first` (where something is already written).
std::string Wrap(std::string_view text, std::size_t indent, std::size_t first) {
    std::string out;
    // The column the next character will be written to. The caller has already filled the line up
    // to `first`, so the count starts there and not at 0; otherwise the first line of a help row
    // would run 30 columns too far.
    std::size_t column = first;
    // True until a word is put on the current line. It keeps a space from being written before the
    // first word, and keeps a word too long for any line from causing a break: such a word is
    // written whole and runs past the width, instead of leaving an empty line above it.
    bool lineEmpty = true;
    for (const std::string& word : Words(text)) {
        // The 1 is the space that would come before the word. At column 74 a word of 5 columns
        // ends at 74 + 1 + 5 = 80 and stays; one of 6 would reach 81 and opens a new line.
        if (!lineEmpty && column + 1 + Columns(word) > kWidth) {
            out += '\n' + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        // The space is written before a word and not after it, so no line ends in a blank when the
        // break comes.
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        // Counted in columns and not with size(), or accented French lines would break too early.
        // The space inside a joined pair is part of the word and so is counted too.
        column += Columns(word);
        lineEmpty = false;
    }
    // The result ends its last line, even for an empty text, so callers put rows and paragraphs
    // one after another without adding a newline of their own.
    return out + '\n';
}

// "  -s, --size=SIZE" and its text beside it (below it when the names are too long).
std::string HelpRow(const OptionSpec& spec, Command command) {
    // "  -s, " takes 6 columns, and an option without a short name gets 6 spaces in its place, so
    // the long names line up under one another.
    std::string names = spec.shortName != 0 ? std::string("  -") + spec.shortName + ", " : "      ";
    names += "--" + std::string(spec.longName);
    // The name of the value is itself translated, by the key "Value" and the name in the option's
    // row: "DIR" is looked up as "ValueDIR" and shown as DIR or DOSSIER. A new value name in the
    // table of options needs its entry in kWords.
    if (spec.valueName != nullptr) {
        const std::string value = Text(std::string("Value") + spec.valueName);
        // The brackets take in the equals sign because getopt_long reads an optional value only
        // when it is attached to the long option with "=". A value given as the next word would be
        // left as an operand.
        names += spec.argument == Argument::Optional ? "[=" + value + "]" : "=" + value;
    }
    std::string key = spec.helpKey;
    // A command may have its own wording of a shared option, kept under the key, a dot and the
    // command's word. For split, "OptDest" becomes "OptDest.split"; a command without such an
    // entry keeps "OptDest". CommandName gives nullptr for None, so that test must come first,
    // before the name is added to a string.
    if (const char* name = CommandName(command); name != nullptr && HasText(key + "." + name)) {
        key += std::string(".") + name;
    }
    std::string row = names;
    // At least two spaces must part the names from their text, so names of up to 28 columns share
    // its line and longer ones put it on the next. "  -s, --size=SIZE" is 17 columns and gets 13
    // spaces. The test also keeps the unsigned subtraction below from going under zero.
    if (Columns(names) + 2 > kTextColumn) {
        row += '\n' + std::string(kTextColumn, ' ');
    } else {
        row += std::string(kTextColumn - Columns(names), ' ');
    }
    // Both branches leave the row at column 30, so Wrap can be told the same start whether the
    // text is beside the names or below them.
    return row + Wrap(Text(key), kTextColumn, kTextColumn);
}

// "  split SOURCE      text", the commands of the program's help.
std::string CommandRow(const std::string& words, std::string_view key) {
    std::string row = "  " + words;
    // Same layout rule as in HelpRow, so commands and options share one text column. "  compare
    // FILE1 FILE2" is 21 columns and gets 9 spaces; the French "  compare FICHIER1 FICHIER2" is 27
    // and still fits, with 3.
    if (Columns(row) + 2 > kTextColumn) {
        row += '\n' + std::string(kTextColumn, ' ');
    } else {
        row += std::string(kTextColumn - Columns(row), ' ');
    }
    return row + Wrap(Text(key), kTextColumn, kTextColumn);
}

// The ending of a command's keys in kWords: HelpText looks up "Usage" and "About" with it, as in
// "UsageSplit" and "AboutSplit". It is capitalised, unlike the word typed on the command line, so
// CommandName cannot serve here. A new command needs its case here and both entries in kWords.
std::string CommandSuffix(Command command) {
    switch (command) {
        case Command::None:
            return "None";
        case Command::Split:
            return "Split";
        case Command::Info:
            return "Info";
        case Command::Rebuild:
            return "Rebuild";
        case Command::Compare:
            return "Compare";
        case Command::Verify:
            return "Verify";
        case Command::Repair:
            return "Repair";
        case Command::List:
            return "List";
        case Command::Search:
            return "Search";
    }
    // Reached only by a value outside the cases above. The switch has no default label, so a
    // compiler that warns about unhandled enumerators can point out a command left out of it; the
    // help then falls back to the program's general texts.
    return "None";
}

}  // namespace

// The text under `key` in the language of the run. Marks such as %1 and %2 come back as they are,
// for the caller to fill in. The string belongs to the caller, so a text already fetched does not
// change when the language is set again later.
std::string Text(std::string_view key) {
    // The table is set to the run's language each time: it is chosen while the line is read.
    TranslationTable& table = Table();
    table.SetActiveLanguage(Language());
    return table.Translate(key);
}

// Builds the whole help as one string, from top to bottom: usage, description, the list of
// commands (for None), the command's own options, the global ones, and the closing notes (for
// None). The parts end in a newline and open with an empty line, apart from the usage and the
// description that directly follows it.
std::string HelpText(Command command) {
    const std::string suffix = CommandSuffix(command);
    // The usage is not wrapped: the one for compare holds two lines, the second indented to stand
    // under the first. That is 7 spaces for "Usage: " and 14 for "Utilisation : ", and Words would
    // drop them. A change to either heading means changing those spaces too.
    std::string help = Text("Usage") + Text("Usage" + suffix) + '\n';
    help += Wrap(Text("About" + suffix), 0, 0);
    if (command == Command::None) {
        const std::string dir = Text("ValueDIR");
        // Written out here because kWords has no key for this word alone; language 1 is French. It
        // must agree with the word used in the usage and description texts.
        const std::string portion = Language() == 1 ? "MORCEAU" : "PORTION";
        const std::string file = Text("ValueFILE");
        help += '\n' + Text("CommandsHeading") + '\n';
        // These rows are written by hand and do not follow the table of commands, so a new command
        // has to be added here to appear in the help. The operands belong to the part that is
        // padded, and only the explanation is wrapped.
        help += CommandRow("split SOURCE", "CmdSplit");
        help += CommandRow("info " + portion, "CmdInfo");
        help += CommandRow("rebuild " + portion, "CmdRebuild");
        help += CommandRow("verify " + portion, "CmdVerify");
        help += CommandRow("repair " + portion, "CmdRepair");
        // compare has two rows, one for each way of calling it: with two files or with one
        // portion. The digits are added to the translated word, giving FILE1 FILE2 or FICHIER1
        // FICHIER2 as in its usage text.
        help += CommandRow("compare " + file + "1 " + file + "2", "CmdCompareFiles");
        help += CommandRow("compare " + portion, "CmdCompareSet");
        help += CommandRow("list " + dir, "CmdList");
        help += CommandRow("search " + dir, "CmdSearch");
    }
    // The rows are gathered in two strings during a single pass, so each group keeps the order of
    // the table of options even where own and global options are mixed there.
    std::string own;
    std::string global;
    for (const OptionSpec& spec : options::Table()) {
        // The same test that TablesFor uses to build getopt_long's tables, so the help of a
        // command shows the options its parse accepts. An option counts as global when its set of
        // commands is exactly kEveryCommand; one that lacks a single command is listed under the
        // command's own.
        if (!options::Takes(spec, command)) {
            continue;
        }
        (spec.commands == kEveryCommand ? global : own) += HelpRow(spec, command);
    }
    // A heading with nothing under it is left out. This is the case in the program's general help,
    // where the options taken are the global ones alone.
    if (!own.empty()) {
        help += '\n' + Text("OptionsHeading") + '\n' + own;
    }
    // In the general help this is the only group of options, so it gets the plain "Options:"
    // heading. After a command's own options that heading is already used, and the longer one
    // tells that these may also stand before the command.
    help += '\n' + Text(command == Command::None ? "OptionsHeading" : "GlobalHeading") + '\n' + global;
    // The notes on abbreviations, "-" and the exit status hold for the program as a whole, so they
    // are kept out of the help of a single command. The text is one long paragraph and needs Wrap,
    // from column 0 and without indent.
    if (command == Command::None) {
        help += '\n' + Wrap(Text("FooterNone"), 0, 0);
    }
    return help;
}

}  // namespace zarnik::cli
