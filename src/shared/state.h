#pragma once
// Program-wide state: one instance for the whole run, read and written by
// every window. Names follow the data files and the teachers' manual.

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>

namespace zpb {

constexpr int16_t True = -1;
constexpr int16_t False = 0;

constexpr int kEpisodes = 7;
constexpr int kSlots = 21;
constexpr int kPlanes = 3;
constexpr int kGradedSlots = 15;
constexpr int kKinds = 3;
constexpr int kMaxTextLines = 400;

using SpielstandArray = std::array<std::array<std::array<int16_t, kPlanes>, kSlots>, kEpisodes>;
using ProfilArray = std::array<std::array<std::array<float, kKinds>, kGradedSlots>, kEpisodes>;

struct ProgramState {
    QString Programmordner;
    QString Einstellungsdatei;        // zappelbuben.ini; empty: beside the program
    bool ProfilImMaschinenordner = false; // the edited profile lives in the machine folder
    QString Lokalordner;
    QString Speicherpfad;
    QString AlterSpeicherpfad;    // the data folder before a move
    QString Kopierordner;         // the subfolder being copied by a move
    QString Klasse;
    QString Spielername;
    int16_t Streich = 0;
    QString Streichtitel;
    QString Tonordner;
    int16_t Uebung = 0;
    int16_t Bildnummer = 0;
    std::array<QString, kMaxTextLines + 1> Textzeilen{};
    int16_t Zeilenzahl = 0;
    QString Anzeigetext;
    // The gap windows' current task.
    int16_t Abschnittsanfang = 0;
    int16_t Aufgabenversatz = 0;
    std::array<QString, 7> Antworten{};  // 1 the right word, 2..6 the wrong ones
    int16_t Aufgabennummer = 0;
    int16_t RichtigeStelle = 0;
    QVariant Startzeit;           // holds a float when set
    int32_t Verweilzeit = 0;
    int16_t BetrachteteSeiten = 0;
    int16_t RichtigeLoesungen = 0;
    int16_t Fehlversuche = 0;
    SpielstandArray Spielstand{};
    // The record as this session last read or wrote it, and the same with what
    // the unlock rules derived from it since: a save writes the cells where
    // Spielstand differs from the latter as this session's own changes.
    SpielstandArray SpielstandGelesen{};
    SpielstandArray SpielstandAbgeleitet{};
    ProfilArray Anforderungsprofil{};
    int16_t LogikStreich = 0;
    std::array<int16_t, kEpisodes> SeitenProStreich{};
    int16_t HatAufnahmen = False;
    QString Verwaltungspasswort;
    int16_t PasswortFuerVerwaltung = False;
    QString Tondatei;
    int16_t Tonlaeuft = False;
    QVariant Meldungston1;        // 0..9, 100 = no phrase, empty = not 100
    QVariant Meldungston2;
    QVariant Meldungspraefix;     // "QXL" praise, "QXT" reproach
    int16_t RoterPunkt = False;
    QVariant Bewertungstext;
    int16_t Originaltext = False;
    int16_t Hilfefortsetzung = False;
};

// The one instance.
ProgramState& G();

// Back to the start values (tests).
void resetState();

// The starting progress: 1 in all planes for slots 0, 1, 5, 6 and 9 of every episode.
SpielstandArray Ausgangszustand();

} // namespace zpb
