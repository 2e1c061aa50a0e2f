-- Company database: scratch tables (Temp_...) and print lists (Report_...) that a window
-- empties and fills for one operation or one report. Every connection works on private
-- TEMP copies of these tables, created with the same names when it opens, so two users
-- never see each other's rows. They have no key.

-- Same columns, in the same order, as Note. Nothing writes here: a document window keeps in
-- memory the copy of the row notes that an abandoned edit puts back, since a TEMP copy would go
-- with a connection the server drops during the edit.
CREATE TABLE Temp_Note (
    IDDoc INTEGER,
    IDRiga INTEGER,
    TipoTab INTEGER,
    NoteArticoli @TESTO@
);

-- Scratch copy of stock movement heads (the first columns of MAG_Head, in its order). The
-- raw-material unload of a load under edit stays posted: the save replaces it in its own
-- transaction, so nothing is set aside here.
CREATE TABLE Temp_MAG_Head (
    IDMovMag INTEGER,
    CodCausale @TESTO@,
    CodDep @TESTO@,
    DataDoc @DATA@,
    NumDoc @TESTO@,
    IDAnagrafica INTEGER,
    Commento @TESTO@,
    CodListino @TESTO@,
    Totale @IMPORTO@,
    UltimaModifica @DATA@,
    IDDoc INTEGER,
    TipoCliFor INTEGER
);

-- Rows of that copy. Same columns, in the same order, as MAG_Rows.
CREATE TABLE Temp_MAG_Rows (
    IDMovMag INTEGER,
    IDRiga INTEGER,
    CodArt @TESTO@,
    Descrizione @TESTO@,
    CodUnMis @TESTO@,
    CodLotto @TESTO@,
    CodVariante @TESTO@,
    Qta @IMPORTO@,
    ValUnit @IMPORTO@,
    PercSconto1 @IMPORTO@,
    PercSconto2 @IMPORTO@,
    CodIVA @TESTO@,
    ImpRiga @IMPORTO@,
    Imposta @IMPORTO@,
    Totale @IMPORTO@,
    FattoreConversione @IMPORTO@,
    LinkDocRow INTEGER
);

-- Availability per lot or per variant for the lot pickers and the availability reports.
-- CodLotto holds a lot code, or a variant code in the variant situation.
-- Qta = loads - unloads, QtaOrdinata = sum of loads, QtaImpegnata = sum of unloads,
-- CostoMedio = average or last purchase cost.
CREATE TABLE Temp_SituazLotti (
    CodArt @TESTO@,
    CodLotto @TESTO@,
    Qta @IMPORTO@,
    QtaOrdinata @IMPORTO@,
    QtaImpegnata @IMPORTO@,
    CostoMedio @IMPORTO@,
    CodVariante @TESTO@
);

-- Supplier order proposal: availability, quantities on order from customers and to
-- suppliers, quantity needed by bills of materials, last supplier, price and date.
CREATE TABLE Temp_PropostaOrdFor (
    CodArt @TESTO@,
    CodPadre @TESTO@,
    Disponibilita @IMPORTO@,
    OrdinatoCliente @IMPORTO@,
    OrdinatoFornitore @IMPORTO@,
    QtaDB @IMPORTO@,
    IDUltimoFornitore INTEGER,
    UltPrezzoAcquisto @IMPORTO@,
    DataUltAcquisto @DATA@,
    -- Processing order of the run: the report lists the rows in it.
    Ordine INTEGER
);

-- Tables of the stock valuation report layouts: emptied before every availability print,
-- filled by no procedure.
CREATE TABLE TEMP_MAG_ValoriFinali1 (
    CodArt @TESTO@,
    CodDep @TESTO@,
    Qta @IMPORTO@,
    CostoMedio @IMPORTO@,
    Valore @IMPORTO@
);

CREATE TABLE TEMP_MAG_ValoriFinali2 (
    CodArt @TESTO@,
    CodDep @TESTO@,
    Qta @IMPORTO@,
    CostoMedio @IMPORTO@,
    Valore @IMPORTO@
);

-- Print list of the item availability report layouts: emptied before every availability
-- print, filled by no procedure.
CREATE TABLE Report_DispArt (
    CodArt @TESTO@,
    Descrizione @TESTO@,
    CodDep @TESTO@,
    CodLotto @TESTO@,
    CodVariante @TESTO@,
    Qta @IMPORTO@
);

-- Documents to print (sales or purchase IDDoc). The report viewer empties it when it
-- closes.
CREATE TABLE Report_IdFatture (
    IDDoc INTEGER
);

-- Items whose labels are printed, one row per label.
CREATE TABLE Report_Articoli (
    CodArt @TESTO@
);

-- Label sheet: one row per label position (Posizione, from 1 in print order), item code
-- and barcode ("" for an empty position).
CREATE TABLE Report_MovBarCode (
    Posizione INTEGER,
    CodArt0 @TESTO@,
    textcode0 @TESTO@
);
