/*
 * Fills the single FileTexts object that the configuration menu, its dialogs and its messages draw
 * on, Polish before English. It is built on the first call and shared by reference afterwards.
 */
#include "i18n/file_texts.h"

namespace i18n {

const FileTexts& fileTexts() {
    // Pairs go to the members of FileTexts by position, and all have one type, so a misplaced line
    // compiles and shows the wrong text. The twelfth pair, for instance, is unreadable, worded in
    // lower case to follow the colon in openFailed. Within a language the menu letters marked by
    // "&" all differ, and the file patterns in parentheses are read by Qt's file dialogs.
    static const FileTexts texts = {
        {"Konfiguracje i opcje", "Configurations and options"},
        {"&Otwórz konfigurację…", "&Open configuration…"},
        {"&Zapisz konfigurację jako…", "&Save configuration as…"},
        {"Ostatnie &konfiguracje", "&Recent configurations"},
        {"(brak)", "(none)"},
        {"Odczytuj &ustawienia po podłączeniu wyświetlacza",
         "Read the settings when a &display connects"},
        {"Konfiguracja wyświetlacza Tarvik (*.tarvikcfg *.json)",
         "Tarvik display configuration (*.tarvikcfg *.json)"},
        {"Wszystkie pliki (*)", "All files (*)"},
        {"Otwórz konfigurację", "Open configuration"},
        {"Zapisz konfigurację", "Save configuration"},
        {"Nie można otworzyć konfiguracji %1: %2", "The configuration %1 cannot be opened: %2"},
        {"nie można odczytać pliku", "the file cannot be read"},
        {"plik jest większy niż %1 KiB", "the file is larger than %1 KiB"},
        {"błędne pole %1", "bad field %1"},
        {"Nie można zapisać konfiguracji do pliku %1.",
         "The configuration cannot be written to %1."},
        {"jeszcze nie odczytano z tego wyświetlacza", "not read from this display yet"},
        {"różni się od ustawień wyświetlacza", "differs from what the display holds"},
        {"&Poprzednie ustawienia tego wyświetlacza", "&Previous settings of this display"},
        {"Otwórz z &historii tego wyświetlacza…", "Open from this display's &history…"},
    };
    return texts;
}

} // namespace i18n
