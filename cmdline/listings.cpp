// The three listings the command line can ask for: the options, the known bugs and the keys.
// Their texts are code page 437 and reach the terminal as UTF-8.
#include "cmdline/listings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "base/fatal.h"
#include "cmdline/cp437_out.h"
#include "cmdline/program_options.h"
#include "keymap/key_table.h"

namespace {

const char LEGAL_NOTICE[] = "Provided as is, without warranty.";

// The developers' notes, in German as they keep them, code page 437.
const char BUG_NOTES[] =
    "  - Strg-Alt-Entf umleiten: solange der Betrachter l\x84uft, soll ein Neustart\n"
    "    erst Bildschirm, Palette und Tastenlichter zur\x81"
    "ckgeben.\n"
    "  - Pipe-Eingabe (-pipe): unter DOS liest die Konsole die Tasten aus der\n"
    "    umgeleiteten Standardeingabe, dort geht -pipe deshalb nicht. Hier kommen\n"
    "    die Tasten vom Terminal.\n"
    "  - Ein Suchmuster mit Anker an beiden Enden (^...$) wird nie gefunden: nach\n"
    "    dem ^ gilt das $ als gew\x94hnliches Zeichen.\n"
    "  - Die Animation \x81"
    "ber weite Strecken verliert die Farben.\n"
    "  - Sehr unausgewogene Dateien (Hunderte leerer Zeilen, dann eine sehr lange\n"
    "    Zeile) wurden nicht vollst\x84ndig umbrochen. Erledigt: ist die\n"
    "    Zeilentabelle eines Blocks voll, beginnt die Zeile den n\x84"
    "chsten Block.\n"
    "  - Der 80-Prozent-Durchgang der Dateinamensuche nimmt den ersten passenden\n"
    "    Namen; er sollte den besten nehmen.";

// A listing that could not be written is no success.
[[noreturn]] void EndListing() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        FatalErrno(FatalScreen::Leave, ProgramName, errno);
    EndProgram(0);
}

bool AnyArgument(int argc, char** argv, std::initializer_list<const char*> spellings) {
    for (const char* s : spellings)
        if (FindArgument(argc, argv, s) != 0) return true;
    return false;
}

}  // namespace

uint16_t ShowHelpListing(int argc, char** argv, uint16_t force) {
    if (argc < 2 && !force) return 0;
    if (!force && !AnyArgument(argc, argv, {"-?", "/?", "-h", "/h", "/help", "-help"})) return 0;
    Cp437Printf(stdout, "%s %s  Special FX DOS text file viewer  %s\n", ProgramName, VersionText,
                LEGAL_NOTICE);
    PrintSynopsis(ProgramName, ProgramOptionTable);
    Cp437Printf(stdout, ". If you specify -?, -bugs, -keys or\n");
    Cp437Printf(stdout,
                "-pipe, you don't need to give any other arguments (like a filename). If part\n");
    Cp437Printf(stdout,
                "of this list has scrolled out of your view, please use \"%s -? | more\" to view\n",
                ProgramName);
    Cp437Printf(stdout, "all of it page by page.\n");
    // What the command line takes as less does, beside the table's options.
    Cp437Printf(stdout,
                "Before or after the file name, +N opens it at line N, +G (or +) at its end\n");
    Cp437Printf(stdout,
                "and +/pattern at the first match. Further file names are viewed in turn: :n\n");
    Cp437Printf(stdout, "shows the next, :p the previous, each where it was left.\n");
    EndListing();
}

void ShowBugsListing(int argc, char** argv) {
    if (!AnyArgument(argc, argv, {"-bugs", "/bugs"})) return;
    Cp437Printf(stdout, "%s %s - Some known bugs, observations and planned enhancements\n\n",
                ProgramName, VersionText);
    Cp437Printf(stdout, "%s\n", BUG_NOTES);
    Cp437Printf(stdout, "Mind that the program is physically incapable of damaging your files.\n");
    Cp437Printf(stdout,
                "If part of this list has scrolled out of your view, call it up again using\n");
    Cp437Printf(stdout,
                "\"%s -bugs | more\". This list may be in German, because it is copied from\n",
                ProgramName);
    Cp437Printf(stdout, "the author's project notes, which are edited hastily and frequently.\n");
    Cp437Printf(stdout,
                "If a bug you have discovered does not appear here, feel free to contact me.\n");
    EndListing();
}

void ShowKeysListing(int argc, char** argv) {
    if (!AnyArgument(argc, argv, {"-keys", "/keys"})) return;
    Cp437Printf(stdout, "%s %s - Complete List of Key Commands Supported by the Viewer\n\n",
                ProgramName, VersionText);
    Cp437Printf(stdout, "     Code->Cmd        Key :  Description            Features\n");
    Cp437Printf(stdout, "   %s\n",
                "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
                "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
                "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
                "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4");
    for (const KeyEntry* k = KeyTable; k->code != 0; ++k) {
        // Rows without a command only describe key groups on the help screen.
        if (k->cmd == 0) continue;
        Cp437Printf(stdout, "    [%c:%02x]->%02d  %9.*s :  %-19.*s    %s", k->ext ? '0' : '-',
                    k->code, k->cmd, static_cast<int>(sizeof k->keyname), k->keyname,
                    static_cast<int>(sizeof k->desc), k->desc, k->animated ? "(animated" : "");
        if (k->animated)
            Cp437Printf(stdout, "%s)", k->inhelp ? ", in help" : "");
        else if (k->inhelp)
            Cp437Printf(stdout, "(in help)");
        Cp437Printf(stdout, "\n");
    }
    // The slash has its second meaning outside the table's rows.
    Cp437Printf(stdout, "\nOutside the auto-scroll, / (Gray /) opens the search forward.\n");
    Cp437Printf(stdout, "\nIf part of this list has scrolled out of your view, please use\n");
    Cp437Printf(stdout, "\"%s -keys | more\" to view all of it page by page.\n", ProgramName);
    EndListing();
}
