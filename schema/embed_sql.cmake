# Writes the schema's .sql files into one C++ source as raw string literals, so that the
# program carries its DDL and sample data and needs no path at run time.
# Called with -DSRC=<schema source dir> -DOUT=<generated .cpp>.
set(entries
  "kSqliteAccount=sqlite/account.sql"
  "kSqliteSystem=sqlite/system.sql"
  "kPostgresAccount=postgresql/account.sql"
  "kPostgresSystem=postgresql/system.sql"
  "kSampleAccount=sample/account.sql"
  "kSampleSystem=sample/system.sql")
set(text "// Generated from schema/*.sql by embed_sql.cmake; do not edit.\n")
string(APPEND text "#include \"schema/sql_texts.h\"\n\nnamespace pqschema::sql {\n\n")
foreach(entry IN LISTS entries)
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 file)
  file(READ "${SRC}/${file}" body)
  string(FIND "${body}" ")pqsql\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} contains the raw string delimiter")
  endif()
  string(APPEND text "const char* const ${name} = R\"pqsql(${body})pqsql\";\n\n")
endforeach()
string(APPEND text "}  // namespace pqschema::sql\n")
file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
