#pragma once

#include "FamigliaDocumento.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class NoteRighe;

// How the rows of one document kind behave where the kinds differ. The defaults are the
// invoices' behaviour; the profile of each kind switches the rest on.
struct RegoleRighe {
    // The stock an item row's quantity is checked against: the head's warehouse (the warning
    // names it), every warehouse, or none at all (no item and no lot check).
    enum class Giacenza { PerDeposito, TuttiIDepositi, Nessuna };
    Giacenza giacenza = Giacenza::PerDeposito;
    // The lot check also covers rows imported from an earlier document.
    bool lottoAncheImportate = false;
    // F12 on the quantity closes the row: its stored quantity counts as carried forward.
    bool chiusuraRiga = false;
    // A row a later document took goods from refuses every edit and its removal; the second
    // line of the removal's refusal.
    bool bloccoRigheRiprese = false;
    QString rigaRipresaSeconda;
    // The row amounts follow the company switches ControlliFattoConv (billed by weight) and
    // GestisceGerarchiaArticoli (typed prices include VAT); otherwise they are computed on the
    // quantity and the net price whatever the switches say.
    bool importiDaParametri = true;
    // A code naming no item leaves the row as it was and recomputes nothing (otherwise the
    // current column moves to the quantity and the row is recomputed).
    bool articoloIgnotoFerma = false;
    // The rows carry lots and variants: both cells have their look-ups, the variant column
    // follows the company switch AbilitaVariante and a lot-managed item takes its lot before its
    // quantity. Without them both columns are hidden and nothing asks for a lot.
    bool lottiEVarianti = true;
    // Rows imported from an earlier document keep their lot editable (their item and kind stay
    // locked).
    bool lottoImportateModificabile = false;
    // The lot cell opens the item's lots window (Lotti) to pick or add one, instead of the lots'
    // stock list; nothing is recomputed after it.
    bool lottiDaAnagrafica = false;
    // The lot column is always hidden and no lot is asked for (the variants stay).
    bool lottoNascosto = false;
    // Enter finding no item code offers to create the item in the item window.
    bool offriNuovoArticolo = false;
    // The rows may be free goods (kind 4, "Omaggio"); otherwise the kinds end at the text row and
    // the layout pass leaves a row of kind 4 as it is.
    bool omaggi = true;
    // Where the amounts follow the company switches: whether the weight switch applies, and
    // whether a typed price is netted of VAT. Each off: the quantity, the price as typed.
    bool importiAPeso = true;
    bool prezziDigitatiIvati = true;
    // The warehouse check also reads item rows imported from an earlier document.
    bool giacenzaAncheImportate = false;
    // The stock checks need the quantity times the conversion factor (base units); otherwise the
    // quantity as typed.
    bool giacenzaInUnitaBase = true;
    // A chosen item brings its sales unit and factor and the customer's VAT code; otherwise its
    // base unit and its own VAT code, and the factor cell stays as it is.
    bool unitaVendita = true;
    // The account cell has its look-up (the posting accounts).
    bool pulsanteConto = false;
    // The rows toolbar and menu offer the item's price lists ("Listini").
    bool strumentoListini = true;
    // A purchase row proposes the item's sale price (otherwise its standard cost).
    bool prezzoVenditaAcquisti = false;
    // The notice of a quantity beyond what an imported row may take: heading and the text before
    // the amount (empty: the generic ones).
    QString intestazioneImportabile;
    QString testoImportabile;
    // The refusal of removing a row whose source document the stored rows already hold.
    QString testoRigaImportataPrecedente = QStringLiteral("La riga è stata importata in un'operazione precedente");
    // Title of the notices on imported rows (quantity capped, removal refused); empty: the
    // window's title.
    QString titoloImportate;
};

// What a document window gives the rows grid controller (RigheDocumento) it embeds: the head
// values the rows depend on, its mode, the totals to refresh after a change and the names that
// differ between document kinds (accounts, titles, the windows opened by name, the long-text
// editor). The controller names no document kind and no window itself.
class OspiteRighe {
public:
    virtual ~OspiteRighe() = default;

    // The document key (IDDoc) the rows belong to: a number, or its text; null while none.
    virtual QVariant chiaveDocumento() const = 0;
    // The document's customer key (empty: none chosen yet).
    virtual QString chiaveCliente() const = 0;
    // The document's price list (empty: none) and warehouse codes.
    virtual QString codiceListino() const = 0;
    virtual QString codiceDeposito() const = 0;
    // The account every layout pass gives a row of this kind: a code, "" to empty it, or nothing
    // to leave the row's account as it is.
    virtual std::optional<QString> contoTipoRiga(int tipoRiga) const = 0;
    // True while the document is being edited.
    virtual bool inModifica() const = 0;
    // Recomputes the document's totals from the grid.
    virtual void Totali() = 0;

    // The window's name, as the error messages name it ("Error ... of Form <name>").
    virtual QString nomeFinestra() const = 0;
    // Title of the rows' refusals and warnings (the window's caption).
    virtual QString titoloMessaggi() const = 0;
    // The card opened by F4 on the item code of a row of this kind; "" for none.
    virtual QString finestraScheda(int tipoRiga) const = 0;
    // The weight column follows the company switch ControlliFattoConv (false: always hidden).
    virtual bool pesoDaParametri() const { return true; }
    // The rows carry the weight column "Peso".
    virtual bool righeConPeso() const { return true; }
    // The rows have long texts (F12).
    virtual bool noteRighe() const { return true; }
    // The document's family: its rows table, row kinds, item prices and price-list kinds.
    virtual FamigliaDocumento famiglia() const { return FamigliaDocumento::Vendite; }
    // How this kind's rows behave where the kinds differ.
    virtual RegoleRighe regoleRighe() const { return {}; }
    // The stock reasons of the document's own movement: the stock checks leave out what the
    // stored document already moved under them, as its save rewrites it (none: nothing left out).
    virtual QStringList causaliMagazzino() const { return {}; }
    // The row long texts of the edit under way, which the rows keep up to date in memory (typed,
    // removed with a row, moved with a renumbered row) and the save writes; nullptr outside an
    // edit and in kinds without long texts.
    virtual NoteRighe* noteInModifica() { return nullptr; }
    // The version of the document's head the rows shown were read at (none: unknown); and the one a
    // write of the rows outside an edit (Insert in browse mode) took it to from there, the rows shown
    // as written: the window shows that one now.
    virtual std::optional<qlonglong> versioneMostrata() const { return std::nullopt; }
    virtual void versioneScritta(qlonglong) {}
    // Opens the row long-text editor (F12) modal on `testo`: the text confirmed, none when the
    // editor was closed without confirming. It stores nothing.
    virtual std::optional<QString> descrizioneRiga(const QString& testo) = 0;
};
