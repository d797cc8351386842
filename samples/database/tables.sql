-- The sample database of velmora: a small bakery. Plain SQL that SQLite and PostgreSQL both
-- read; what only one of them knows lies in sqlite-only.sql and postgresql-only.sql.
CREATE TABLE bakers (id INTEGER PRIMARY KEY, name TEXT, speciality TEXT);
INSERT INTO bakers VALUES (1, 'Marta Lind', 'sourdough'), (2, 'Oskar Vey', 'croissants'), (3, 'Ines Faro', 'wedding cakes');

CREATE TABLE breads (name TEXT, flour TEXT, notes TEXT);
INSERT INTO breads VALUES ('rye loaf', 'rye', 'dense	dark	keeps a week'), ('baguette', 'wheat', 'crisp crust'), ('spelt bun', 'spelt', NULL);

CREATE TABLE pastries (name TEXT, filling TEXT);
INSERT INTO pastries VALUES ('cinnamon swirl', 'cinnamon butter'), ('cardamom knot', 'cardamom sugar');

CREATE TABLE cakes (name TEXT, layers INTEGER, topping TEXT);
INSERT INTO cakes VALUES ('hazelnut torte', 3, 'praline'), ('lemon drizzle', 1, 'icing');

CREATE TABLE flours (kind TEXT, protein TEXT);
INSERT INTO flours VALUES ('wheat', 'twelve percent'), ('rye', 'nine percent'), ('spelt', 'eleven percent');

CREATE TABLE suppliers (name TEXT, town TEXT);
INSERT INTO suppliers VALUES ('Millbrook Mill', 'Ashford'), ('Orchard Farm', 'Kelvedon');

CREATE TABLE customers (name TEXT, since TEXT);
INSERT INTO customers VALUES ('Cafe Lumen', '2019'), ('Hotel Arden', '2021');

CREATE TABLE orders (id INTEGER, customer TEXT, day TEXT);
INSERT INTO orders VALUES (1, 'Cafe Lumen', 'Monday'), (2, 'Hotel Arden', 'Friday');

-- A name that needs quoting, and a first column whose values repeat.
CREATE TABLE "order ""lines""" (order_id INTEGER, item TEXT, quantity INTEGER);
INSERT INTO "order ""lines""" VALUES (1, 'baguette', 12), (1, 'cinnamon swirl', 30), (2, 'rye loaf', 4);

CREATE TABLE recipes (title TEXT, steps TEXT);
INSERT INTO recipes VALUES ('rye loaf', 'soak	mix	prove overnight	bake');

CREATE TABLE ovens (name TEXT, heat TEXT);
INSERT INTO ovens VALUES ('stone oven', 'wood fired'), ('deck oven', 'electric');

CREATE TABLE shifts (day TEXT, baker TEXT);
INSERT INTO shifts VALUES ('Monday', 'Marta Lind'), ('Tuesday', 'Oskar Vey');

CREATE TABLE deliveries (van TEXT, route TEXT);
INSERT INTO deliveries VALUES ('blue van', 'Ashford and Kelvedon');

-- Nulls, also in the first column.
CREATE TABLE tastings (taster TEXT, verdict TEXT);
INSERT INTO tastings VALUES (NULL, 'anonymous praise for the marzipan'), ('Ines Faro', NULL);

CREATE TABLE prices (item TEXT, pence INTEGER);
INSERT INTO prices VALUES ('baguette', 180), ('rye loaf', 320);

CREATE TABLE spices (name TEXT, origin TEXT);
INSERT INTO spices VALUES ('cardamom', 'Guatemala'), ('saffron', 'La Mancha');

CREATE TABLE seeds (name TEXT, used_in TEXT);
INSERT INTO seeds VALUES ('poppy', 'bagels'), ('sesame', 'baguette');

CREATE TABLE jams (fruit TEXT, jars INTEGER);
INSERT INTO jams VALUES ('quince', 14), ('damson', 9);

CREATE TABLE allergens (name TEXT, items TEXT);
INSERT INTO allergens VALUES ('nuts', 'hazelnut torte');

CREATE TABLE events (name TEXT, month TEXT);
INSERT INTO events VALUES ('harvest fair', 'September');

CREATE TABLE reviews (author TEXT, review TEXT);
INSERT INTO reviews VALUES ('Cafe Lumen', 'the finest croissants north of the river');

CREATE TABLE stock_counts (item TEXT, amount INTEGER);
INSERT INTO stock_counts VALUES ('flour sacks', 40);

-- A table without rows.
CREATE TABLE empty_shelf (item TEXT, note TEXT);

-- A view: not a table, so not read.
CREATE VIEW popular_breads AS SELECT name, flour FROM breads;
