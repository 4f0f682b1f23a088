/*
 * Chooses the text under which a name is shown in a given language, and recognises titles that say
 * no more than "accordion". The translations sit in a constant table keyed by the English text,
 * with one column per language, so a lookup first finds the column from the language code and then
 * the row from the name's English entry. Both searches are plain scans over short lists with exact
 * comparison.
 */
#include "instrument/display_name.h"

#include <array>

namespace plivora {

namespace {

// The position of a code here is the column in each row's texts. Inserting or moving a code means
// changing all rows the same way, or names appear in the wrong language.
constexpr std::array<std::string_view, 10> kLanguages{"pl", "de", "fr", "it", "es", "pt-BR", "sl", "sr", "cs", "fi"};

struct Row {
    // The key, compared with the whole English entry of a name, including case, brackets and the
    // prime sign in "Soft (4′)".
    std::string_view en;
    // A row with fewer than ten texts still compiles and leaves empty ones at the end, which
    // displayName would return as they are instead of falling back to English.
    std::array<std::string_view, 10> texts;  // in the order of kLanguages
};

// The mode names made in generators.cpp, "Keyboard", "Stradella" and "Free bass", are looked up
// here. Rewording one of them on one side only would bring back the English text in the translated
// languages.
constexpr Row kTable[] = {
    {"Button accordion, B-griff",
     {"Akordeon guzikowy, system B", "Knopfakkordeon, B-Griff", "Accordéon à boutons, système B (si)",
      "Fisarmonica a bottoni, sistema B", "Acordeón de botones, sistema B", "Acordeão de botões, sistema B",
      "Gumbna harmonika, B-sistem", "Dugmetara, B-grif", "Knoflíkový akordeon, B-systém",
      "Näppäinharmonikka, B-järjestelmä"}},
    {"Button accordion, C-griff",
     {"Akordeon guzikowy, system C", "Knopfakkordeon, C-Griff", "Accordéon à boutons, système C (do)",
      "Fisarmonica a bottoni, sistema C", "Acordeón de botones, sistema C", "Acordeão de botões, sistema C",
      "Gumbna harmonika, C-sistem", "Dugmetara, C-grif", "Knoflíkový akordeon, C-systém",
      "Näppäinharmonikka, C-järjestelmä"}},
    {"Piano accordion",
     {"Akordeon klawiszowy", "Pianoakkordeon", "Accordéon à touches piano", "Fisarmonica a tastiera",
      "Acordeón de teclas", "Acordeão de teclado", "Klavirska harmonika", "Klavirna harmonika", "Klávesový akordeon",
      "Pianoharmonikka"}},
    {"Stradella",
     {"Standardowa", "Standardbass", "Standard", "Standard", "Estándar", "Padrão", "Standardna", "Standardni",
      "Standardní", "Vakio"}},
    {"Free bass",
     {"Melodyczna", "Melodiebass", "Chromatique", "Bassi sciolti", "Bajos libres", "Baixos soltos", "Melodijska",
      "Melodijski", "Melodické", "Melodia"}},
    {"Keyboard",
     {"Klawiatura", "Tastatur", "Clavier", "Tastiera", "Teclado", "Teclado", "Klaviatura", "Klavijatura", "Klaviatura",
      "Näppäimistö"}},
    {"Clarinet",
     {"Klarnet", "Klarinette", "Clarinette", "Clarinetto", "Clarinete", "Clarinete", "Klarinet", "Klarinet", "Klarinet",
      "Klarinetti"}},
    {"Bassoon", {"Fagot", "Fagott", "Basson", "Fagotto", "Fagot", "Fagote", "Fagot", "Fagot", "Fagot", "Fagotti"}},
    {"Piccolo",
     {"Piccolo", "Piccolo", "Piccolo", "Ottavino", "Flautín", "Flautim", "Pikolo", "Pikolo", "Pikola", "Pikkolo"}},
    {"Bandoneon",
     {"Bandoneon", "Bandoneon", "Bandonéon", "Bandoneon", "Bandoneón", "Bandoneon", "Bandoneon", "Bandoneon",
      "Bandoneon", "Bandoneon"}},
    {"Oboe", {"Obój", "Oboe", "Hautbois", "Oboe", "Oboe", "Oboé", "Oboa", "Oboa", "Hoboj", "Oboe"}},
    {"Organ", {"Organy", "Orgel", "Orgue", "Organo", "Órgano", "Órgão", "Orgle", "Orgulje", "Varhany", "Urut"}},
    {"Harmonium",
     {"Fisharmonia", "Harmonium", "Harmonium", "Armonium", "Armonio", "Harmônio", "Harmonij", "Harmonijum", "Harmonium",
      "Harmoni"}},
    {"Violin",
     {"Skrzypce", "Violine", "Violon", "Violino", "Violín", "Violino", "Violina", "Violina", "Housle", "Viulu"}},
    {"Celeste",
     {"Czelesta", "Celesta", "Célesta", "Celesta", "Celesta", "Celesta", "Čelesta", "Čelesta", "Celesta", "Celesta"}},
    {"Accordion",
     {"Akordeon", "Akkordeon", "Accordéon", "Fisarmonica", "Acordeón", "Acordeão", "Harmonika", "Harmonika", "Akordeon",
      "Harmonikka"}},
    {"Master", {"Tutti", "Master", "Plein jeu", "Master", "Master", "Master", "Tutti", "Tutti", "Tutti", "Tutti"}},
    {"Full", {"Pełny", "Voll", "Plein", "Pieno", "Lleno", "Cheio", "Polni", "Puni", "Plný", "Täysi"}},
    {"Soft (4′)",
     {"Miękki (4′)", "Weich (4′)", "Doux (4′)", "Dolce (4′)", "Suave (4′)", "Suave (4′)", "Mehki (4′)", "Meki (4′)",
      "Jemný (4′)", "Pehmeä (4′)"}},
    {"Deep (16′)",
     {"Głęboki (16′)", "Tief (16′)", "Profond (16′)", "Profondo (16′)", "Grave (16′)", "Grave (16′)", "Globoki (16′)",
      "Duboki (16′)", "Hluboký (16′)", "Syvä (16′)"}},
};

// The "Accordion" row, lower-cased by hand: these texts are short and fixed,
// and lower-casing them here keeps the check free of a locale library.
constexpr std::string_view kBareAccordionWords[] = {"акордеон",  "аккордеон", "accordion",   "akordeon",
                                                    "akkordeon", "accordéon", "fisarmonica", "acordeón",
                                                    "acordeão",  "harmonika", "harmonikka"};

}  // namespace

std::string displayName(const LocalizedName& name, std::string_view language) {
    // The name's own entry wins over the table, so a record can override a translation.
    if (const std::string* own = name.find(language)) return *own;
    const std::string* en = name.find("en");
    if (en) {
        for (std::size_t l = 0; l < kLanguages.size(); ++l) {
            if (kLanguages[l] != language) continue;
            // Without a matching row the outer loop runs out, as no other code equals the
            // language, and the English text is returned below. A language outside kLanguages ends
            // there too.
            for (const Row& row : kTable)
                if (row.en == *en) return std::string(row.texts[l]);
        }
        return *en;
    }
    // Reached only without an English entry, and so without a key for the table.
    if (!name.empty()) return name.entries().front().second;
    return {};
}

// The title has to arrive lower-cased and is compared whole, so "accordion" counts and "accordion
// waltz" does not. The list also holds Cyrillic words, which the table lacks.
bool isBareAccordionTitle(std::string_view lowerCaseTitle) {
    for (std::string_view word : kBareAccordionWords)
        if (word == lowerCaseTitle) return true;
    return false;
}

}  // namespace plivora
