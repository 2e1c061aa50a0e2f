-- Company database: items and services, their codes and classifications, lots, price
-- lists, bills of materials, stock reasons and stock movements.

-- Items (TipoArticolo 1) and services (TipoArticolo 2) share one code space.
-- CodUnMisBase/CodUnMisVend: base and sales units, FattoreConversione between them.
-- CostoStandard is overwritten by received documents and manual loads.
-- IDFornitore: preferred supplier. IDUltFornitore: supplier of the last received document.
-- Lotto: managed by lots. NoMovMag: never moved in stock. FuoriProduzione: left out of
-- the lookups. TipoArticoloProduzione: 1 raw material, 0 otherwise.
CREATE TABLE MAG_AnagArticoli (
    CodArt @TESTO@ NOT NULL,
    TipoArticolo INTEGER,
    Descrizione @TESTO@,
    DescrizioneAgg @TESTO@,
    CodIVA @TESTO@,
    CodUnMisBase @TESTO@,
    CodUnMisVend @TESTO@,
    FattoreConversione @IMPORTO@,
    CodCategoria @TESTO@,
    CodFamiglia @TESTO@,
    CodClasse @TESTO@,
    CodNatura @TESTO@,
    PrezzoVendita @IMPORTO@,
    CostoStandard @IMPORTO@,
    IncTrasp @IMPORTO@,
    Ubicazione @TESTO@,
    IDFornitore INTEGER,
    IDUltFornitore INTEGER,
    Lotto @FLAG@,
    NoMovMag @FLAG@,
    FuoriProduzione @FLAG@,
    TipoArticoloProduzione @FLAG@,
    Versione INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (CodArt)
);

CREATE INDEX IF NOT EXISTS ix_MAG_AnagArticoli_TipoArticolo ON MAG_AnagArticoli (TipoArticolo);

-- The items that never move stock, few in any company: the stock movement window removes their
-- rows each time it becomes active.
CREATE INDEX IF NOT EXISTS ix_MAG_AnagArticoli_NonMovimentabili ON MAG_AnagArticoli (CodArt)
    WHERE NoMovMag IS NULL OR NoMovMag <> 0;

CREATE INDEX IF NOT EXISTS ix_MAG_AnagArticoli_Descrizione ON MAG_AnagArticoli (Descrizione);

CREATE INDEX IF NOT EXISTS ix_MAG_AnagArticoli_CodIVA ON MAG_AnagArticoli (CodIVA);

CREATE INDEX IF NOT EXISTS ix_MAG_AnagArticoli_CodUnMisBase ON MAG_AnagArticoli (CodUnMisBase);

CREATE INDEX IF NOT EXISTS ix_MAG_AnagArticoli_CodUnMisVend ON MAG_AnagArticoli (CodUnMisVend);

CREATE INDEX IF NOT EXISTS ix_MAG_AnagArticoli_CodCategoria ON MAG_AnagArticoli (CodCategoria);

CREATE INDEX IF NOT EXISTS ix_MAG_AnagArticoli_CodFamiglia ON MAG_AnagArticoli (CodFamiglia);

CREATE INDEX IF NOT EXISTS ix_MAG_AnagArticoli_CodClasse ON MAG_AnagArticoli (CodClasse);

CREATE INDEX IF NOT EXISTS ix_MAG_AnagArticoli_CodNatura ON MAG_AnagArticoli (CodNatura);

CREATE INDEX IF NOT EXISTS ix_MAG_AnagArticoli_IDFornitore ON MAG_AnagArticoli (IDFornitore);

CREATE INDEX IF NOT EXISTS ix_MAG_AnagArticoli_IDUltFornitore ON MAG_AnagArticoli (IDUltFornitore);

-- Equivalent codes of an item. An equivalent code belongs to one item only (the item
-- window refuses a code already stored).
CREATE TABLE Mag_ArticoliEquivalenti (
    CodArt @TESTO@ NOT NULL,
    CodArtEquiv @TESTO@ NOT NULL,
    PRIMARY KEY (CodArt, CodArtEquiv)
);

CREATE INDEX IF NOT EXISTS ix_Mag_ArticoliEquivalenti_CodArtEquiv ON Mag_ArticoliEquivalenti (CodArtEquiv);

-- Barcodes of an item. A barcode belongs to one item only, and the rows grids look items up
-- by it.
CREATE TABLE Mag_BarCodeArticoli (
    CodArt @TESTO@ NOT NULL,
    TextCode @TESTO@ NOT NULL,
    PRIMARY KEY (CodArt, TextCode)
);

CREATE INDEX IF NOT EXISTS ix_Mag_BarCodeArticoli_TextCode ON Mag_BarCodeArticoli (TextCode);

-- Item classifications: merchandise categories, families, classes, natures, variants.
CREATE TABLE Mag_CategorieMerceologiche (
    CodCatMerc @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    PRIMARY KEY (CodCatMerc)
);

CREATE TABLE MAG_Famiglie (
    CodFamiglia @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    PRIMARY KEY (CodFamiglia)
);

CREATE TABLE MAG_ClasseArticoli (
    CodClasse @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    PRIMARY KEY (CodClasse)
);

CREATE TABLE MAG_NaturaArticoli (
    CodNatura @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    PRIMARY KEY (CodNatura)
);

-- Variants appear in document rows only when TAB_ParametriAzienda.AbilitaVariante is set.
CREATE TABLE MAG_Varianti (
    CodVariante @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    PRIMARY KEY (CodVariante)
);

-- Lots of an item. Escludi hides the lot from the lot pickers.
CREATE TABLE MAG_AnagLotti (
    CodArt @TESTO@ NOT NULL,
    CodLotto @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    DataProduzione @DATA@,
    DataScadenza @DATA@,
    Escludi @FLAG@,
    PRIMARY KEY (CodArt, CodLotto)
);

CREATE INDEX IF NOT EXISTS ix_MAG_AnagLotti_CodLotto ON MAG_AnagLotti (CodLotto);

CREATE INDEX IF NOT EXISTS ix_MAG_AnagLotti_DataScadenza ON MAG_AnagLotti (DataScadenza);

-- Price lists. TipoListino 1 sales, 2 purchase. ConIVA: prices include VAT.
-- ListinoBloccato: left out of every lookup. UltVariazione: date of the last change.
CREATE TABLE TAB_Listini (
    CodListino @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    TipoListino INTEGER,
    ConIVA @FLAG@,
    ListinoBloccato @FLAG@,
    UltVariazione @DATA@,
    UltimaModifica @DATA@,
    Versione INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (CodListino)
);

-- Prices of a list, one per item or service (TipoRiga 1 item, 2 service).
CREATE TABLE TAB_ListiniRows (
    TipoRiga INTEGER,
    CodArt @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    Importo @IMPORTO@,
    PercSconto1 @IMPORTO@,
    PercSconto2 @IMPORTO@,
    CodListino @TESTO@ NOT NULL,
    PRIMARY KEY (CodListino, CodArt)
);

CREATE INDEX IF NOT EXISTS ix_TAB_ListiniRows_CodArt ON TAB_ListiniRows (CodArt);

-- Bills of materials: the head is keyed by the finished item's code.
CREATE TABLE Distinta_Head (
    CodDistinta @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    TotaleDistinta @IMPORTO@,
    Annotazioni @TESTO@,
    Versione INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (CodDistinta)
);

-- Components of a bill of materials (TipoFiglio 0 = item). Qta is per finished unit.
-- CodVariante empty or NULL: valid for every variant of the finished item.
CREATE TABLE Distinta_Child (
    Sequenza INTEGER NOT NULL,
    TipoFiglio INTEGER,
    CodFiglio @TESTO@,
    Descrizione @TESTO@,
    CodUnMis @TESTO@,
    Qta @IMPORTO@,
    CodLotto @TESTO@,
    CodVariante @TESTO@,
    PrezzoAcquisto @IMPORTO@,
    CodPadre @TESTO@ NOT NULL,
    PRIMARY KEY (CodPadre, Sequenza)
);

CREATE INDEX IF NOT EXISTS ix_Distinta_Child_CodFiglio ON Distinta_Child (CodFiglio);

-- Stock reasons (filled with the new company, never written by the program).
-- Reasons with CodBollettario 1 or 2 are offered to manual stock movements.
CREATE TABLE MAG_CausaliMagazzino (
    CodCausale @TESTO@ NOT NULL,
    Descrizione @TESTO@,
    CodBollettario INTEGER,
    PRIMARY KEY (CodCausale)
);

-- Stock movement head. "Nuovo" reserves a row holding only IDMovMag: CodCausale NULL marks
-- a manual movement never saved. "CAR", "CPF", "ACQ", "NC" add to stock, "SCAR", "SMP",
-- "VEND", "SCON", "NCR" take from it. IDDoc: the generating document (VEN_Head or ACQ_Head
-- by reason) or, for "SMP", the IDMovMag of its finished-product load, so it is always
-- looked up together with CodCausale. NumDoc: six-digit number of manual movements, the
-- document's number otherwise. TipoCliFor is named only by report selections.
-- Versione is the movement's version (as the parties'); RiservataDa/RiservataPid/RiservataIl tell
-- which workstation reserved a key-only row and when.
CREATE TABLE MAG_Head (
    IDMovMag INTEGER NOT NULL,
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
    TipoCliFor INTEGER,
    Versione INTEGER NOT NULL DEFAULT 0,
    RiservataDa @TESTO@,
    RiservataPid INTEGER,
    RiservataIl @DATAORA@,
    PRIMARY KEY (IDMovMag)
);

CREATE INDEX IF NOT EXISTS ix_MAG_Head_CodCausale ON MAG_Head (CodCausale);

CREATE INDEX IF NOT EXISTS ix_MAG_Head_IDDoc_CodCausale ON MAG_Head (IDDoc, CodCausale);

CREATE INDEX IF NOT EXISTS ix_MAG_Head_DataDoc ON MAG_Head (DataDoc);

-- The manual movements' list order, newest first, stepped by keyset.
CREATE INDEX IF NOT EXISTS ix_MAG_Head_DataDoc_NumDoc ON MAG_Head (DataDoc, NumDoc, IDMovMag);

CREATE INDEX IF NOT EXISTS ix_MAG_Head_CodDep ON MAG_Head (CodDep);

CREATE INDEX IF NOT EXISTS ix_MAG_Head_IDAnagrafica ON MAG_Head (IDAnagrafica);

CREATE INDEX IF NOT EXISTS ix_MAG_Head_CodListino ON MAG_Head (CodListino);

-- Stock movement rows. Qta is always positive and in the item's base unit: the reason of
-- the head gives the sign. ImpRiga: taxable amount after discounts.
-- LinkDocRow: for rows posted by a document, that document's IDDoc.
-- DataMov: the head's DataDoc, copied onto its rows so that an item's latest rows are read by
-- an index in date order. CaricoFornitore: 1 when the head is a load from a party (reason "ACQ",
-- "CAR" or "CPF" and IDAnagrafica set), else 0; NULL on rows an earlier version wrote that the
-- login has not worked out yet (CreazioneDatabase::riempiDataMovimenti). Both are kept by the
-- triggers of 45_date_movimenti.sql, whoever writes a head or a row.
CREATE TABLE MAG_Rows (
    IDMovMag INTEGER NOT NULL,
    IDRiga INTEGER NOT NULL,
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
    LinkDocRow INTEGER,
    DataMov @DATA@,
    CaricoFornitore SMALLINT,
    PRIMARY KEY (IDMovMag, IDRiga)
);

-- An item's latest rows (the item window's summary, the order proposal's latest load): newest
-- date first, then the highest movement and row.
CREATE INDEX IF NOT EXISTS ix_MAG_Rows_CodArt_DataMov ON MAG_Rows (CodArt, DataMov, IDMovMag, IDRiga);
-- The rows of loads from a party, and those not worked out yet, in the same order: an item's
-- latest supplier is found among them alone, so an item never bought from one is answered at once.
-- The queries repeat the condition to the letter (Disponibilita::ultimoFornitore), so both engines
-- use it.
CREATE INDEX IF NOT EXISTS ix_MAG_Rows_CodArt_Fornitore ON MAG_Rows (CodArt, DataMov, IDMovMag, IDRiga) WHERE COALESCE(CaricoFornitore, 1) = 1;
-- The rows an earlier version wrote, not worked out yet, which the login fills
-- (CreazioneDatabase::riempiDataMovimenti): found without reading the table.
CREATE INDEX IF NOT EXISTS ix_MAG_Rows_DaCompletare ON MAG_Rows (IDMovMag) WHERE CaricoFornitore IS NULL;

CREATE INDEX IF NOT EXISTS ix_MAG_Rows_CodArt_CodLotto ON MAG_Rows (CodArt, CodLotto);

CREATE INDEX IF NOT EXISTS ix_MAG_Rows_CodArt_CodVariante ON MAG_Rows (CodArt, CodVariante);

CREATE INDEX IF NOT EXISTS ix_MAG_Rows_CodIVA ON MAG_Rows (CodIVA);

CREATE INDEX IF NOT EXISTS ix_MAG_Rows_CodUnMis ON MAG_Rows (CodUnMis);

CREATE INDEX IF NOT EXISTS ix_MAG_Rows_LinkDocRow ON MAG_Rows (LinkDocRow);
