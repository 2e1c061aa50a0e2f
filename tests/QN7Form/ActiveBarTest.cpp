/*
 * Tests the ActiveBar record toolbar. It checks the nine standard tools with their ids, names,
 * captions, tooltips and starting enabled state, and their order on the band. It checks the errors
 * on an unknown or duplicate id. It checks that ToolClick is emitted only for enabled tools,
 * including a tool nested in another tool's menu.
 */
#include "ActiveBar.h"
#include "Errori.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QStringList>

namespace {

TEST(ActiveBarProva, StrumentiRecordConNomiDidascalieESuggerimenti) {
    ActiveBar barra;
    barra.aggiungiStrumentiRecord();
    // Ids 0 to 8 in id order. Only Nuovo, Modifica, Elimina and the two stepping tools start
    // enabled.
    const struct {
        int id;
        const char* nome;
        const char* tooltip;
        bool abilitato;
    } attesi[] = {{0, "Nuovo", "Aggiungi Nuovo", true},
                  {1, "Modifica", "Modifica", true},
                  {2, "Elimina", "Elimina", true},
                  {3, "Salva", "Salva Dati", false},
                  {4, "Annulla", "Annulla operazione", false},
                  {5, "Filtro", "Ricerca", false},
                  {6, "Stampa", "Stampa", false},
                  {7, "Precedente", "Record precedente", true},
                  {8, "Successivo", "Record successivo", true}};
    for (const auto& a : attesi) {
        const Strumento& s = barra.Tools(a.id);
        EXPECT_EQ(s.ID(), a.id);
        EXPECT_EQ(s.Name(), a.nome);
        EXPECT_EQ(s.Caption(), a.nome);
        EXPECT_EQ(s.ToolTipText(), a.tooltip);
        EXPECT_EQ(s.Enabled(), a.abilitato) << a.nome;
    }
    // Band order differs from the identifiers: Stampa comes last.
    QStringList banda;
    // Separators are skipped, so only the tools' object names are compared.
    for (QAction* a : barra.actions())
        if (!a->isSeparator())
            banda << a->objectName();
    EXPECT_EQ(banda, (QStringList{"Nuovo", "Modifica", "Elimina", "Salva", "Annulla", "Filtro", "Precedente",
                                  "Successivo", "Stampa"}));
    // Id 9 was never added and id 3 already belongs to Salva, so both calls are expected to throw.
    EXPECT_THROW(barra.Tools(9), ErroreApplicazione);
    EXPECT_THROW(barra.aggiungiStrumento(3, "Altro", "Altro", ""), ErroreApplicazione);

    ActiveBar senzaStampa;
    // With false, the Stampa tool still exists under id 6 but is not placed on the band.
    senzaStampa.aggiungiStrumentiRecord(false);
    EXPECT_EQ(senzaStampa.Tools(6).Name(), "Stampa");
    EXPECT_FALSE(senzaStampa.actions().contains(&senzaStampa.Tools(6)));
}

TEST(ActiveBarProva, ClicSoloSugliStrumentiAbilitatiAncheNeiMenu) {
    ActiveBar barra;
    barra.aggiungiStrumentiRecord();
    Strumento* importa = barra.aggiungiStrumento(20, "Importa", "Importa", "Importa documenti");
    // Passing importa as the last argument nests ImportaOfferte in Importa's menu, as the final
    // checks show.
    barra.aggiungiStrumento(21, "ImportaOfferte", "Da offerte", "", importa);
    QStringList cliccati;
    QObject::connect(&barra, &ActiveBar::ToolClick, [&](Strumento* t) { cliccati << t->Name(); });

    barra.Tools(0).trigger();
    barra.Tools(3).trigger(); // disabled: nothing happens
    barra.Tools(21).trigger();
    // Disabling Nuovo after its first click blocks the second one, so the list records a single
    // Nuovo.
    barra.Tools(0).setEnabled(false);
    barra.Tools(0).trigger();
    EXPECT_EQ(cliccati, (QStringList{"Nuovo", "ImportaOfferte"}));
    ASSERT_NE(importa->menu(), nullptr);
    EXPECT_TRUE(importa->menu()->actions().contains(&barra.Tools(21)));
}

} // namespace
