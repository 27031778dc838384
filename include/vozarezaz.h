/*
 * vozarezaz: YAML, JSON and CBOR reading and writing behind a plain C interface.
 *
 * Every function is safe to call from any thread. Failures are reported by a
 * status code (returned, or stored through an `int *status` out-parameter when
 * that pointer is non-null) and by the calling thread's last-error record,
 * which `zarnel_last_error` reads. Nothing aborts and nothing prints.
 */
#ifndef VOZAREZAZ_H
#define VOZAREZAZ_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(VOZAREZAZ_BUILDING)
#    define ZARNEL_API __declspec(dllexport)
#  else
#    define ZARNEL_API
#  endif
#else
#  define ZARNEL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* MARK: - Version, status and errors */

/* Status codes of every entry point. Values are stable; 5 is unused. */
typedef enum zarnel_status {
    ZARNEL_OK = 0,              /* success */
    ZARNEL_ERR_PARSE = 1,       /* content rejected: syntax, wrong node form, text that is no number */
    ZARNEL_ERR_NOMEM = 2,       /* an allocation failed or a fixed output capacity was exceeded */
    ZARNEL_ERR_DEPTH = 3,       /* nesting deeper than the limit in force */
    ZARNEL_ERR_ENCODING = 4,    /* ill-formed or non-printable input encoding */
    ZARNEL_ERR_ARGUMENT = 6,    /* null pointer, bad handle or index, text too long, call not allowed now */
    ZARNEL_ERR_UNSUPPORTED = 7, /* the fast operation cannot express the content; use the general one */
    ZARNEL_ERR_ABORTED = 8,     /* a callback asked to stop, or an internal check failed */
    ZARNEL_ERR_MISSING = 9      /* a node that a descriptor requires is missing */
} zarnel_status;

/* Longest text, in bytes, that any entry point accepts: 2^31 - 1. */
#define ZARNEL_MAX_TEXT_LENGTH 2147483647u

/* Library version, "0.6.32"; a constant string valid for the life of the process. */
ZARNEL_API const char *zarnel_version(void);

/* Message of the calling thread's last failure ("" before any); line and column
 * (1-based, 0 when the failure has no position) go to the out pointers when
 * non-null. The text stays valid for the thread's life and changes with the
 * next failure on that thread; success never clears it. */
ZARNEL_API const char *zarnel_last_error(unsigned *line, unsigned *column);

/* Releases a buffer the library handed to the caller; null is allowed. */
ZARNEL_API void zarnel_free(void *p);

/* MARK: - Nodes and tags */

/* Kinds of document nodes (values of zarnel_node_kind()). The enumeration has
 * no typedef: in C the name belongs to the query function. */
enum zarnel_node_kind {
    ZARNEL_NODE_SCALAR = 0,   /* a text value */
    ZARNEL_NODE_SEQUENCE = 1, /* an ordered list of nodes */
    ZARNEL_NODE_MAPPING = 2,  /* key-value pairs */
    ZARNEL_NODE_ALIAS = 3,    /* a reference to an anchored node */
    ZARNEL_NODE_INVALID = -1  /* what zarnel_node_kind answers for a null or bad handle */
};

/* Standard tag ids; a node's id says which standard tag it carries or resolved to. */
typedef enum zarnel_tag_id {
    ZARNEL_TAG_STR = 0,       /* tag:yaml.org,2002:str */
    ZARNEL_TAG_INT = 1,       /* tag:yaml.org,2002:int */
    ZARNEL_TAG_FLOAT = 2,     /* tag:yaml.org,2002:float */
    ZARNEL_TAG_BOOL = 3,      /* tag:yaml.org,2002:bool */
    ZARNEL_TAG_NULL = 4,      /* tag:yaml.org,2002:null */
    ZARNEL_TAG_TIMESTAMP = 5, /* tag:yaml.org,2002:timestamp */
    ZARNEL_TAG_SEQ = 6,       /* tag:yaml.org,2002:seq */
    ZARNEL_TAG_MAP = 7,       /* tag:yaml.org,2002:map */
    ZARNEL_TAG_BINARY = 8,    /* tag:yaml.org,2002:binary */
    ZARNEL_TAG_MERGE = 9,     /* tag:yaml.org,2002:merge */
    ZARNEL_TAG_VALUE = 10,    /* tag:yaml.org,2002:value */
    ZARNEL_TAG_NONE = 11      /* no standard tag */
} zarnel_tag_id;

/* Schemas that resolve untagged plain scalars. */
typedef enum zarnel_schema {
    ZARNEL_SCHEMA_CORE12 = 0, /* YAML 1.2 core schema (default) */
    ZARNEL_SCHEMA_COMPAT11 = 1, /* YAML 1.1 compatibility: yes/no/on/off, octal, sexagesimal, timestamps */
    ZARNEL_SCHEMA_AUTO = 2      /* per document: COMPAT11 under a %YAML 1.1 directive, else CORE12 */
} zarnel_schema;

/* Full URI of a standard tag id (0-10), or null for ZARNEL_TAG_NONE and above. */
ZARNEL_API const char *zarnel_tag_uri(unsigned tag_id);

/* MARK: - Parsing and documents */

/* A parsed or built YAML stream: one root node per document. Documents may
 * be read from several threads at once; editing one is not synchronized, and
 * freeing one must not race with any other use of it. */
typedef struct zarnel_document zarnel_document;

/* A handle to one node of a document. Handles belong to their document and
 * live until it is freed; a node has one handle, which every query that
 * returns the node returns, so repeated queries allocate nothing. */
typedef struct zarnel_node zarnel_node;

/* Bits of zarnel_parse_options.flags. */
#define ZARNEL_PARSE_MERGE_KEYS 1u  /* apply YAML 1.1 merge keys (<<: *base, <<: [*a, *b]) */
#define ZARNEL_PARSE_UNIQUE_KEYS 2u /* a key equal to an earlier key of its mapping is a parse error */
#define ZARNEL_PARSE_POSITIONS 4u   /* record every node's line and column for zarnel_node_mark */
#define ZARNEL_PARSE_FOLLOW_ALIASES 8u /* queries of an alias answer for the node it refers to */
#define ZARNEL_PARSE_COMMENTS 16u   /* keep comments and blank lines beside the nodes for zarnel_node_comment */

/* Options of zarnel_parse_ex; a zeroed record gives the defaults. */
typedef struct zarnel_parse_options {
    uint32_t schema;   /* zarnel_schema; ZARNEL_SCHEMA_CORE12 (0) is the default; above ZARNEL_SCHEMA_AUTO is ZARNEL_ERR_ARGUMENT */
    int32_t max_depth; /* nesting limit, at most 1000; 0 or less keeps the default 1000 */
    uint32_t flags;    /* ZARNEL_PARSE_* bits; unknown bits are ZARNEL_ERR_ARGUMENT */
} zarnel_parse_options;

/* Same as zarnel_parse_ex with the default options. */
ZARNEL_API zarnel_document *zarnel_parse(const char *data, size_t len, int *status);

/* Parses the YAML stream data[0, len) (UTF-8, -16 or -32) into a document, which
 * may refer to data until it is freed. Null with ZARNEL_OK for a stream of no
 * documents; on failure null and a status (details in zarnel_last_error). */
ZARNEL_API zarnel_document *zarnel_parse_ex(const char *data, size_t len, const zarnel_parse_options *options,
                                            int *status);

/* Releases a document with all its nodes, texts and handles; null is allowed. */
ZARNEL_API void zarnel_document_free(zarnel_document *doc);

/* Number of documents in the stream; 0 for null. */
ZARNEL_API size_t zarnel_document_count(zarnel_document *doc);

/* Handle for the root of document i; null when there is none or memory is exhausted. */
ZARNEL_API zarnel_node *zarnel_document_root(zarnel_document *doc, size_t i);

/* MARK: - Node queries */

/* Every query accepts a null or stale-index handle and gives the neutral
 * answer stated. Texts are views into the document: not NUL-terminated, valid
 * until the document is freed or the node is changed.
 *
 * In a document parsed with ZARNEL_PARSE_FOLLOW_ALIASES, every query below of
 * an alias answers for the node its chain of aliases ends at (kind, value,
 * style, tag, tag id, the readers, counts, items, pairs, lookups, children),
 * except zarnel_node_id and zarnel_node_anchor, which stay the alias's own,
 * and zarnel_node_alias_target, which still takes one link, so it tells that
 * the node is an alias. A chain that loops, goes on too long or leads to no
 * node gets the answers of a bad handle (ZARNEL_ERR_PARSE from the readers),
 * with the reason in zarnel_last_error. Building and editing calls given an alias act
 * on the alias itself. Without the flag an alias answers for itself. A walk
 * that descends through followed aliases visits a node once per way to it,
 * which a hostile text can make exponential: bound such walks.
 *
 * The readers (zarnel_node_int, _float, _bool) answer a value of the wrong
 * form with ZARNEL_ERR_PARSE, as a parse answers a syntax error; the message
 * they leave in zarnel_last_error tells the two apart. It names what was
 * asked and what was found ("not an integer: 'localhost'", "integer out of
 * range: '...'", "not a float: '...'", "not a boolean: '...'", "not a scalar:
 * a mapping"), with the text cut after 40 bytes and control characters
 * escaped, and has no line or column. */

/* The node's index in its document (its identity); 0xFFFFFFFF for null. */
ZARNEL_API uint32_t zarnel_node_id(const zarnel_node *node);

/* zarnel_node_kind of the node; ZARNEL_NODE_INVALID (-1) for a bad handle
 * and for an alias whose chain cannot be followed. */
ZARNEL_API int zarnel_node_kind(const zarnel_node *node);

/* Text of a scalar or an alias's name, length in *len (may be null); null for others. */
ZARNEL_API const char *zarnel_node_value(const zarnel_node *node, size_t *len);

/* zarnel_scalar_style of a scalar; 0 for other nodes and bad handles. */
ZARNEL_API int zarnel_node_style(const zarnel_node *node);

/* The node's tag after handle expansion; null and 0 when it has none. */
ZARNEL_API const char *zarnel_node_tag(const zarnel_node *node, size_t *len);

/* Tag id: seq or map for collections, else the node's; ZARNEL_TAG_NONE for a bad handle. */
ZARNEL_API int zarnel_node_tag_id(const zarnel_node *node);

/* The node's anchor name; null and 0 when it has none. */
ZARNEL_API const char *zarnel_node_anchor(const zarnel_node *node, size_t *len);

/* Value of an int-tagged scalar; ZARNEL_ERR_PARSE for another tag or no integer
 * in range, ZARNEL_ERR_ARGUMENT for a bad handle or null out. */
ZARNEL_API int zarnel_node_int(const zarnel_node *node, int64_t *out);

/* Value of a float-tagged scalar; statuses as zarnel_node_int. */
ZARNEL_API int zarnel_node_float(const zarnel_node *node, double *out);

/* Value (0 or 1) of a bool-tagged scalar, words in any letter case; statuses as zarnel_node_int. */
ZARNEL_API int zarnel_node_bool(const zarnel_node *node, int *out);

/* Handle for the node an alias refers to; null otherwise. */
ZARNEL_API zarnel_node *zarnel_node_alias_target(const zarnel_node *node);

/* Number of items of a sequence; 0 for other nodes. */
ZARNEL_API size_t zarnel_node_seq_count(const zarnel_node *node);

/* Handle for item i of a sequence; null when i is not below the count. */
ZARNEL_API zarnel_node *zarnel_node_seq_at(const zarnel_node *node, size_t i);

/* Number of children (keys and values alternately), with handles for the first
 * `capacity` in out (may be null); 0 for other nodes or when out of memory. */
ZARNEL_API size_t zarnel_node_children(const zarnel_node *node, zarnel_node **out, size_t capacity);

/* Number of pairs of a mapping; 0 for other nodes. */
ZARNEL_API size_t zarnel_node_map_count(const zarnel_node *node);

/* Handles for the key and value of pair i (either out may be null): 0; -1 for
 * a bad handle, no mapping or i past the pairs; ZARNEL_ERR_NOMEM when out of memory. */
ZARNEL_API int zarnel_node_map_at(const zarnel_node *node, size_t i, zarnel_node **key, zarnel_node **value);

/* Handle for the value of the first pair whose scalar key is key[0, len), or null. */
ZARNEL_API zarnel_node *zarnel_node_map_get(const zarnel_node *node, const char *key, size_t len);

/* Line and column (1-based) where the node starts in the parsed text: 0;
 * ZARNEL_ERR_UNSUPPORTED when its document was parsed without
 * ZARNEL_PARSE_POSITIONS or the node was built; ZARNEL_ERR_ARGUMENT for a bad
 * handle. Either out pointer may be null. */
ZARNEL_API int zarnel_node_mark(const zarnel_node *node, unsigned *line, unsigned *column);

/* Where a comment stands around a node. Each place but the line comment
 * holds whole lines, every one ending in a break: comment lines from their
 * '#' with trailing blanks cut, and blank lines as empty ones. */
typedef enum zarnel_comment_place {
    ZARNEL_COMMENT_HEAD = 1,           /* the lines above the node, after the entry before it */
    ZARNEL_COMMENT_LINE = 2,           /* the comment after the node on its last line; no break */
    ZARNEL_COMMENT_FOOT = 3,           /* of a collection: lines after its last entry, at its column or deeper */
    ZARNEL_COMMENT_DOCUMENT_START = 4, /* of a root: the lines before its document's content */
    ZARNEL_COMMENT_DOCUMENT_END = 5    /* of a root: the lines after its content, to the document's end */
} zarnel_comment_place;

/* The node's own text at a zarnel_comment_place, length in *len (may be null); null and 0 when none. */
ZARNEL_API const char *zarnel_node_comment(const zarnel_node *node, int place, size_t *len);

/* MARK: - Building */

/* Statuses of the building calls: ZARNEL_ERR_ARGUMENT for a null or bad
 * handle, handles of different documents, a wrong kind, a bad index or a node
 * that cannot be attached there (attached already, an ancestor of the
 * container, or reached from another document of the stream: a document holds
 * its tree and every node its aliases reach, and no node may belong to two);
 * ZARNEL_ERR_ENCODING for a scalar text, key or tag that is not well-formed
 * UTF-8; ZARNEL_ERR_DEPTH when the document would nest deeper than 1000;
 * ZARNEL_ERR_NOMEM when memory is exhausted. Building is not synchronized:
 * nobody else may use the document meanwhile.
 *
 * Whatever these calls accept is written as YAML that reads back as the same
 * documents, every alias referring to its own node. The serializer chooses
 * where aliases and anchors go: a node comes out whole at its first place in
 * output order, which may be an alias before it, and the later places become
 * aliases; a node that an alias needs is given an anchor when it has none
 * (the alias's name when no other anchor of the document has it, else a new
 * one), and of two anchors with one name, the one an alias would miss gets a
 * new name. Anchors that no alias misreads are written as they are. */

/* A new empty document, or null when memory is exhausted. */
ZARNEL_API zarnel_document *zarnel_document_new(void);

/* Appends node, which must be detached, as the root of a new document of the
 * stream; ZARNEL_ERR_ARGUMENT when the node or a node it reaches through
 * aliases belongs to, or is reached from, another document. */
ZARNEL_API int zarnel_document_set_root(zarnel_document *doc, zarnel_node *node);

/* A new detached empty mapping in block style; null when doc is null or memory is exhausted. */
ZARNEL_API zarnel_node *zarnel_node_new_mapping(zarnel_document *doc);

/* A new detached empty sequence in block style; null as zarnel_node_new_mapping. */
ZARNEL_API zarnel_node *zarnel_node_new_sequence(zarnel_document *doc);

/* A new detached scalar holding a copy of text in style 1-5; null for a bad
 * style or text, or for a text that is not well-formed UTF-8 (the last error
 * then tells where). */
ZARNEL_API zarnel_node *zarnel_node_new_scalar(zarnel_document *doc, const char *text, size_t len, int style);

/* A new detached alias named name[0, len) that refers to target, a node of doc.
 * It is written with the name of target's anchor; the name serves when target
 * has none and no other anchor of the document uses it. An alias of an alias
 * refers to what that one refers to. */
ZARNEL_API zarnel_node *zarnel_node_new_alias(zarnel_document *doc, const zarnel_node *target, const char *name,
                                              size_t len);

/* Sets the node's anchor name to a copy of name[0, len); length 0 removes it.
 * ZARNEL_ERR_ARGUMENT for an alias, and for a name YAML cannot carry: empty
 * or holding a blank, a line break, one of , [ ] { }, a non-printable
 * character, a byte order mark or ill-formed UTF-8, or ending in ':'. */
ZARNEL_API int zarnel_node_set_anchor(zarnel_node *node, const char *name, size_t len);

/* Sets the node's tag to a copy of tag[0, len); length 0 removes it. The
 * node's tag id becomes the one the tag reads back with. ZARNEL_ERR_ARGUMENT
 * for an alias, ZARNEL_ERR_ENCODING for a tag that is not well-formed UTF-8. */
ZARNEL_API int zarnel_node_set_tag(zarnel_node *node, const char *tag, size_t len);

/* Adds (plain scalar key, value) to a mapping; ZARNEL_ERR_PARSE when a scalar key has that text. */
ZARNEL_API int zarnel_node_map_add(zarnel_node *map, const char *key, size_t len, zarnel_node *value);

/* Replaces the value of scalar key key (the old one is detached), or adds the pair. */
ZARNEL_API int zarnel_node_map_set(zarnel_node *map, const char *key, size_t len, zarnel_node *value);

/* Adds a pair of detached nodes; ZARNEL_ERR_PARSE when key is a scalar whose text a key has. */
ZARNEL_API int zarnel_node_map_add_node(zarnel_node *map, zarnel_node *key, zarnel_node *value);

/* Removes the first pair whose scalar key is key (both become detached); ZARNEL_ERR_ARGUMENT if none.
 * A removed node that an alias still refers to stays in the document through
 * that alias: it is written whole at the first alias (this holds for every
 * call that detaches a node). */
ZARNEL_API int zarnel_node_map_del(zarnel_node *map, const char *key, size_t len);

/* Appends a detached node to a sequence. */
ZARNEL_API int zarnel_node_seq_add(zarnel_node *seq, zarnel_node *node);

/* Sets the node's text at a zarnel_comment_place to a copy of text[0, len) (length 0 removes it):
 * one line from '#' for a line comment, else lines each empty or from '#', a last break added when
 * missing; ZARNEL_ERR_ARGUMENT for another text. A removed node keeps its comments; one that replaces
 * another (zarnel_node_map_set, _seq_set) takes over the other's where it has none. */
ZARNEL_API int zarnel_node_set_comment(zarnel_node *node, int place, const char *text, size_t len);

/* Replaces item i of a sequence by a detached node; the old item becomes detached. */
ZARNEL_API int zarnel_node_seq_set(zarnel_node *seq, size_t i, zarnel_node *node);

/* Removes item i of a sequence; it becomes detached, and is still written at
 * the first alias that refers to it, if any. */
ZARNEL_API int zarnel_node_seq_del(zarnel_node *seq, size_t i);

/* Operation types of zarnel_document_build. */
typedef enum zarnel_build_type {
    ZARNEL_BUILD_SCALAR = 1,   /* a scalar: the text is its value */
    ZARNEL_BUILD_SEQUENCE = 2, /* opens a sequence */
    ZARNEL_BUILD_MAPPING = 3,  /* opens a mapping: children alternate key, value */
    ZARNEL_BUILD_END = 4,      /* closes the innermost open collection */
    ZARNEL_BUILD_TAG = 5       /* the text becomes the tag of the node made last */
} zarnel_build_type;

/* One operation of zarnel_document_build, 12 bytes. */
typedef struct zarnel_build_op {
    uint8_t type;     /* zarnel_build_type */
    uint8_t style;    /* ZARNEL_BUILD_SCALAR: zarnel_scalar_style, 1-5 */
    uint8_t pad[2];   /* not read */
    uint32_t offset;  /* of the operation's text in the text buffer */
    uint32_t length;  /* of that text; 0 for starts and ends */
} zarnel_build_op;

/* Builds one document from ops[0, count) over text[0, text_len) and adds it as a
 * root; ZARNEL_ERR_PARSE for a malformed sequence of operations,
 * ZARNEL_ERR_ENCODING for a scalar or tag text that is not well-formed UTF-8. */
ZARNEL_API int zarnel_document_build(zarnel_document *doc, const zarnel_build_op *ops, size_t count,
                                     const char *text, size_t text_len);

/* MARK: - Scalar readers */

/* Reads a scalar's text as a signed 64-bit integer: decimal, 0x hex, 0o or
 * leading-zero octal, 0b binary, '_' and ',' separators, base-60 groups
 * ("1:30" is 90). Returns 0 and stores the value, or 1 (nothing stored) when
 * the text is no integer in range. Locale-independent; never allocates. */
ZARNEL_API int zrn_num_i64(const char *text, size_t len, int64_t *out);

/* Reads a scalar's text as a double: decimal forms, .inf/.nan spellings of
 * any case with an optional sign, separators and base-60 groups. Returns 0
 * and stores the correctly rounded value, or 1 (nothing stored). */
ZARNEL_API int zrn_num_f64(const char *text, size_t len, double *out);

/* 1 when the text is exactly one of y Y on On ON yes Yes YES true True TRUE, else 0. */
ZARNEL_API int zrn_num_bool(const char *text, size_t len);

/* 1 when the text, ASCII-folded to lower case, is y, on, yes or true, else 0. */
ZARNEL_API int zrn_num_bool_ci(const char *text, size_t len);

/* Decodes the double-quoted scalar content text[start, end) (escapes only; raw
 * line breaks are copied) into dst. On success returns ZARNEL_OK with the
 * decoded length in *out_len. ZARNEL_ERR_NOMEM when dst_cap is too small (the
 * length needed is stored in *out_len; dst holds a cut prefix), ZARNEL_ERR_PARSE
 * for an invalid escape, ZARNEL_ERR_ARGUMENT for null pointers or start > end. */
ZARNEL_API int zrn_finish_double_into(const char *text, unsigned start, unsigned end, char *dst,
                                      unsigned dst_cap, unsigned *out_len);

/* MARK: - Events */

/* Kinds of parse events. */
typedef enum zarnel_event_kind {
    ZARNEL_EVENT_STREAM_START = 1,   /* start of the stream */
    ZARNEL_EVENT_STREAM_END = 2,     /* end of the stream */
    ZARNEL_EVENT_DOCUMENT_START = 3, /* start of a document */
    ZARNEL_EVENT_DOCUMENT_END = 4,   /* end of a document */
    ZARNEL_EVENT_SEQUENCE_START = 5, /* start of a block or flow sequence */
    ZARNEL_EVENT_SEQUENCE_END = 6,   /* end of a sequence */
    ZARNEL_EVENT_MAPPING_START = 7,  /* start of a block or flow mapping */
    ZARNEL_EVENT_MAPPING_END = 8,    /* end of a mapping */
    ZARNEL_EVENT_SCALAR = 9,         /* a scalar */
    ZARNEL_EVENT_ALIAS = 10          /* an alias (*name) */
} zarnel_event_kind;

/* Scalar styles. */
typedef enum zarnel_scalar_style {
    ZARNEL_STYLE_ANY = 0,           /* not a scalar, or an empty node with no text at all */
    ZARNEL_STYLE_PLAIN = 1,         /* plain */
    ZARNEL_STYLE_SINGLE_QUOTED = 2, /* 'single' */
    ZARNEL_STYLE_DOUBLE_QUOTED = 3, /* "double" */
    ZARNEL_STYLE_LITERAL = 4,       /* | literal block */
    ZARNEL_STYLE_FOLDED = 5         /* > folded block */
} zarnel_scalar_style;

/* One event of the push, pull and iterating parsers. Texts are not
 * NUL-terminated; a pointer is null when its length is 0. */
typedef struct zarnel_event {
    int32_t kind;      /* zarnel_event_kind */
    int32_t style;     /* SCALAR: zarnel_scalar_style; else 0 */
    int32_t flow;      /* 1 on the start of a flow collection */
    int32_t explicit_; /* DOCUMENT_START/END: 1 when a --- or ... marker was present */
    int32_t implicit;  /* SCALAR: 1 for a plain scalar (its tag resolves from its text) */
    const char *value; /* SCALAR: content after escapes and folding; ALIAS: the name */
    uint64_t value_len;
    const char *anchor; /* anchor name without '&' */
    uint64_t anchor_len;
    const char *tag; /* tag after handle expansion */
    uint64_t tag_len;
    uint32_t start_line, start_column; /* 1-based */
    uint32_t end_line, end_column;     /* 1-based; 0 where the parser does not report them */
} zarnel_event;

/* Receives each event; a non-zero result stops the parse. */
typedef int (*zarnel_push_callback)(void *user, const zarnel_event *event);

/* Parses the YAML text data[0, len) and calls callback for every event, in
 * order, on the calling thread; event pointers are valid only during the
 * call. The text is read as zarnel_parse reads it: UTF-8, or UTF-16 or UTF-32
 * after a byte-order mark. Returns ZARNEL_OK when the whole text was parsed;
 * ZARNEL_ERR_ARGUMENT for a null callback, null data with len > 0 or a text
 * over the length limit; ZARNEL_ERR_ENCODING for ill-formed or non-printable
 * input, before any event; ZARNEL_ERR_NOMEM when the parser cannot be
 * created; ZARNEL_ERR_PARSE for a syntax error, the depth limit, an
 * allocation failure during the run or the callback stopping it. Failures
 * other than the callback's leave their line, column and message in
 * zarnel_last_error. */
ZARNEL_API int zarnel_push_parse(const char *data, size_t len, zarnel_push_callback callback, void *user);

/* One event recorded by zarnel_recorder: 44 bytes. Texts live in the
 * recorder's arena at the given offset and length; a length of 0 means the
 * text is absent (its offset is then 0). */
typedef struct zrn_rec {
    uint8_t kind;   /* zarnel_event_kind */
    uint8_t style;  /* SCALAR: zarnel_scalar_style; else 0 */
    uint8_t flags;  /* bit 0 flow, bit 1 explicit document marker, bit 2 implicit scalar */
    uint8_t tag_id; /* SCALAR: zarnel_tag_id resolved by the recorder's schema; else 0 */
    uint32_t start_line, start_column;
    uint32_t end_line, end_column;
    uint32_t value_off, value_len;
    uint32_t anchor_off, anchor_len;
    uint32_t tag_off, tag_len;
} zrn_rec;

/* A pull parser: parses a whole text at once and hands out its events. */
typedef struct zarnel_pull zarnel_pull;

/* Parses the text data[0, len), read as zarnel_parse reads it, and keeps its
 * events; their texts may point into data, so the caller keeps it alive and
 * unchanged until zarnel_pull_free. Null for null data with len > 0, a text
 * over the length limit or no memory. A parse error is reported by
 * zarnel_pull_status; the events before it are handed out. Ill-formed input
 * gives no events. */
ZARNEL_API zarnel_pull *zarnel_pull_new(const char *data, size_t len);

/* The next event, or null when all were handed out; valid until the next call. */
ZARNEL_API const zarnel_event *zarnel_pull_next(zarnel_pull *pull);

/* Copies up to n next events to out; returns how many (0 when none are left). */
ZARNEL_API size_t zarnel_pull_next_batch(zarnel_pull *pull, zarnel_event *out, size_t n);

/* ZARNEL_OK after a clean parse, else the failure's status (ZARNEL_ERR_PARSE,
 * ZARNEL_ERR_ENCODING, ZARNEL_ERR_NOMEM); its position goes to line and
 * column when non-null.
 * ZARNEL_ERR_ARGUMENT for a null pull. */
ZARNEL_API int zarnel_pull_status(const zarnel_pull *pull, unsigned *line, unsigned *column);

/* Releases the pull parser and its events; null is allowed. */
ZARNEL_API void zarnel_pull_free(zarnel_pull *pull);

/* A recorder: parses a text fed in pieces and records the events of each feed. */
typedef struct zarnel_recorder zarnel_recorder;

/* A recorder under the YAML 1.2 core schema; null when memory is exhausted. */
ZARNEL_API zarnel_recorder *zarnel_recorder_new(void);

/* A recorder under schema (a zarnel_schema); null when memory is exhausted. */
ZARNEL_API zarnel_recorder *zarnel_recorder_new_ex(int schema);

/* Parses the next piece of the text; final != 0 marks the last piece. The
 * pieces together are read as zarnel_parse reads a text, wherever they are
 * cut. Events wait until the text can be split safely. Returns ZARNEL_OK,
 * ZARNEL_ERR_PARSE or ZARNEL_ERR_ENCODING (the recorder is then finished),
 * ZARNEL_ERR_NOMEM, or ZARNEL_ERR_ARGUMENT for null arguments or a recorder
 * already finished. A syntax error is reported by the final piece, at the
 * position a whole-text parse gives it; an encoding fault by the piece that
 * holds it. */
ZARNEL_API int zarnel_recorder_feed(zarnel_recorder *recorder, const char *data, size_t len, int final);

/* The records of the last feed and their count; valid until the next feed. */
ZARNEL_API const zrn_rec *zarnel_recorder_records(const zarnel_recorder *recorder, size_t *count);

/* The text arena of the last feed's records and its length. */
ZARNEL_API const char *zarnel_recorder_arena(const zarnel_recorder *recorder, size_t *len);

/* Releases the recorder; null is allowed. */
ZARNEL_API void zarnel_recorder_free(zarnel_recorder *recorder);

/* An iterating parser: yields the events of one document per call. */
typedef struct zarnel_iterparse zarnel_iterparse;

/* Iterates over data[0, len), read as zarnel_parse reads it, which the caller
 * keeps alive and unchanged; null for null data with len > 0, a text over the
 * length limit or no memory. Ill-formed input gives no events. */
ZARNEL_API zarnel_iterparse *zarnel_iterparse_new(const char *data, size_t len);

/* The events of the next document (with STREAM_START before the first and
 * STREAM_END after the last) and their count; null when nothing is left or
 * on failure. Valid until the next call. */
ZARNEL_API const zarnel_event *zarnel_iterparse_next(zarnel_iterparse *it, size_t *count);

/* ZARNEL_OK, ZARNEL_ERR_PARSE, ZARNEL_ERR_ENCODING or ZARNEL_ERR_NOMEM, and
 * the failure's position;
 * ZARNEL_ERR_ARGUMENT for a null iterator. */
ZARNEL_API int zarnel_iterparse_status(const zarnel_iterparse *it, unsigned *line, unsigned *column);

/* Releases the iterator; null is allowed. */
ZARNEL_API void zarnel_iterparse_free(zarnel_iterparse *it);

/* MARK: - Output */

/* Output options; read only when size >= 16, so zero it and set size. */
typedef struct zarnel_emit_options {
    uint32_t size;           /* sizeof(zarnel_emit_options) */
    uint32_t canonical;      /* flow style throughout, normalized scalars, anchors a0, a1, ... */
    int32_t width;           /* line width for wrapping flow collections; <= 0 means 80 */
    uint32_t explicit_start; /* a --- marker before every document */
    /* JSON: bytes the output may hold from expanding aliases (read when size
     * >= 24); 0 is the default, max(64 MiB, 100 x the input's bytes), and
     * ZARNEL_ALIAS_BUDGET_NONE lifts the limit. */
    uint64_t alias_budget;
    uint32_t flags;      /* ZARNEL_EMIT_* bits (read when size >= 28); unknown bits make the call fail */
    /* JSON: > 0 writes one member or item per line, indented by this many
     * blanks a level (read when size >= 32); 0, the default, keeps one line;
     * outside 0 to 64 the call fails; compact output ignores it. */
    int32_t json_indent;
} zarnel_emit_options;

/* Bits of zarnel_emit_options.flags; all off by default. */
/* Mappings in bytewise order of their keys' texts (in canonical YAML, the
 * texts it writes), YAML and JSON; stable, an alias key sorts as its scalar,
 * collection keys follow the scalar keys in their stored order. */
#define ZARNEL_EMIT_SORT_KEYS 1u
/* YAML: every non-empty collection in block style (collection keys stay in
 * flow style where they can); canonical output ignores it. */
#define ZARNEL_EMIT_BLOCK 2u
/* YAML: plain values and folded block scalars past the width break at single
 * blanks onto deeper lines; keys and flow content never; canonical ignores it. */
#define ZARNEL_EMIT_WRAP_SCALARS 4u

/* An alias_budget without a limit. */
#define ZARNEL_ALIAS_BUDGET_NONE UINT64_MAX

/* Receives a piece of output; a non-zero result stops the output. */
typedef int (*zarnel_write_callback)(void *user, const char *bytes, size_t len);

/* The document stream as YAML in a new zero-terminated buffer (free it with
 * zarnel_free), its length in *len when non-null; null on failure. */
ZARNEL_API char *zarnel_serialize(zarnel_document *doc, size_t *len);

/* zarnel_serialize with options (null for the defaults). */
ZARNEL_API char *zarnel_serialize_ex(zarnel_document *doc, const zarnel_emit_options *options, size_t *len);

/* Writes the YAML text and a zero into buffer when capacity exceeds its
 * length; returns the length either way, 0 on failure. */
ZARNEL_API size_t zarnel_serialize_into(zarnel_document *doc, char *buffer, size_t capacity);

/* zarnel_serialize_into with options (null for the defaults). */
ZARNEL_API size_t zarnel_serialize_into_ex(zarnel_document *doc, const zarnel_emit_options *options,
                                           char *buffer, size_t capacity);

/* The document stream as JSON, one JSON text per document on its own line,
 * in a new zero-terminated buffer; null on failure. Numbers beyond int64 or
 * a double's range are written as their exact decimal text; infinities and
 * NaN, which JSON cannot hold, are written as null. */
ZARNEL_API char *zarnel_serialize_json(zarnel_document *doc, size_t *len);

/* zarnel_serialize_json, without blanks when compact != 0. */
ZARNEL_API char *zarnel_serialize_json_ex(zarnel_document *doc, size_t *len, int compact);

/* zarnel_serialize_json_ex with options (null for the defaults), of which
 * alias_budget, json_indent and ZARNEL_EMIT_SORT_KEYS apply; null, with the
 * reason in zarnel_last_error, once aliases pass the budget. */
ZARNEL_API char *zarnel_serialize_json_opts(zarnel_document *doc, const zarnel_emit_options *options, size_t *len,
                                            int compact);

/* Hands the YAML text to write in pieces; returns the total length, or 0 on
 * failure or when write asked to stop (it is not called again after that). */
ZARNEL_API size_t zarnel_serialize_stream(zarnel_document *doc, const zarnel_emit_options *options,
                                          zarnel_write_callback write, void *user);

/* MARK: - JSON */

/* Kinds of numbers reported by zrn_json_number_scan (an unsigned 32-bit output). */
typedef enum zrn_json_num_kind {
    ZRN_JSON_NUM_INT = 0,   /* an integer that fits int64_t; ival holds it */
    ZRN_JSON_NUM_FLOAT = 1, /* a fraction or an exponent is present; dval holds the value */
    ZRN_JSON_NUM_BIG = 2    /* an integer outside the int64_t range; dval holds the value */
} zrn_json_num_kind;

/* Conventions of the scanners below. `text` is a byte buffer of `len` bytes
 * (no terminator needed); positions are byte offsets into it. A `pos`
 * argument is read as the start and, on success, advanced past what was
 * scanned. Bytes of 0x80 and above are not examined (UTF-8 validity is
 * checked elsewhere). No scanner reads outside the buffer, allocates or
 * touches the thread's error record; a null `text` with `len` > 0 or a null
 * `pos` is refused (result 0, or -1 for zrn_json_ws). Thread-safe.
 *
 * Numbers and literals end at the end of the text or at a terminator byte:
 * tab, LF, CR, space, ',', ':', '}' or ']'. */

/* 1 when text[0, len) is exactly one JSON value (RFC 8259) with optional
 * whitespace (space, tab, LF, CR) around it, else 0. Nesting is limited to
 * 255 collections. `err_pos` (may be null) is set to 0 on entry and, on
 * failure, to the offset where the text went wrong, or to `len` when it ends
 * too early. Numbers of any length validate: no value is converted. A \u
 * escape naming a lone surrogate (a low one, or a high one not followed by a
 * \u low one) is refused. */
ZARNEL_API int zrn_json_document(const char *text, size_t len, size_t *err_pos);

/* Scans the string whose opening double quote is at *pos. On success returns
 * 1, stores the offset of the closing quote in *content_end, 1 in *escaped
 * when an escape sequence occurred (else 0), and sets *pos after the closing
 * quote; either out pointer may be null. Refused, with nothing written: a byte
 * below 0x20 inside the string, an unknown escape, a \u escape without four
 * hex digits or naming a lone surrogate, a text ending inside the string. */
ZARNEL_API int zrn_json_string(const char *text, size_t len, size_t *pos, size_t *content_end,
                               uint32_t *escaped);

/* zrn_json_number_scan with no value outputs. */
ZARNEL_API int zrn_json_number(const char *text, size_t len, size_t *pos);

/* Scans the number starting at *pos ("-" or a digit): -? (0 | [1-9][0-9]*)
 * (. [0-9]+)? ([eE] [+-]? [0-9]+)? followed by the end or a terminator. On
 * success returns 1, sets *pos after the number and writes the outputs that
 * are non-null: *kind; *ival only for ZRN_JSON_NUM_INT ("-0" gives 0); *dval
 * only for the other two kinds. The value in *dval is always delivered and
 * correctly rounded, however long the number's text: an out-of-range
 * magnitude gives a signed infinity or zero. On failure returns 0 and writes
 * nothing. */
ZARNEL_API int zrn_json_number_scan(const char *text, size_t len, size_t *pos, uint32_t *kind, int64_t *ival,
                                    double *dval);

/* The grammar of zrn_json_number_scan without a value: on success returns 1,
 * sets *pos after the number and *is_float (may be null) to 1 when a fraction
 * or an exponent is present, else 0. On failure returns 0 and writes nothing. */
ZARNEL_API int zrn_json_number_shape(const char *text, size_t len, size_t *pos, uint32_t *is_float);

/* Matches the zero-terminated `word` ("true", "false", "null") at *pos. A
 * mismatch, or the text ending inside the word, returns 0 with *pos
 * unchanged. A complete word advances *pos past it and returns 1 when the
 * end of the text or a terminator follows, else 0 (with *pos advanced). */
ZARNEL_API int zrn_json_literal(const char *text, size_t len, size_t *pos, const char *word);

/* Skips spaces, LF and CR from *pos. Returns 1 with *pos on the first other
 * byte; 0 with *pos on a tab, setting *saw_tab (may be null) to 1; -1 when the
 * text ends (*pos = len), or when *pos is already at or past len (nothing
 * written). */
ZARNEL_API int zrn_json_ws(const char *text, size_t len, size_t *pos, uint32_t *saw_tab);

/* MARK: - JSON documents */

/* Parses the strict JSON text data[0, len) (RFC 8259, UTF-8: no byte-order
 * mark, nothing transcoded, at most 256 collections open at once, as in a JSON
 * tape) into a document of one root, without the YAML reader. The document
 * refers to data, which must stay unchanged until the document is freed. Its
 * nodes are those zarnel_parse builds from the same text (which, unlike this
 * call, refuses keys over 1024 bytes and characters YAML does not allow, and
 * reads U+2028 and U+2029 as line breaks): strings double-quoted and tagged
 * str, escapes decoded; numbers and the words true, false and null plain and
 * tagged int, float, bool and null as the YAML 1.2 core schema reads them;
 * arrays and objects in flow style; repeated keys kept in order. The nodes of
 * a text whose root is an array or an object may be built on the first query
 * that needs them, which answers as for no node when memory runs out (a
 * later query tries again). status (may be null) receives ZARNEL_OK;
 * ZARNEL_ERR_PARSE when the text is not strict JSON or nests deeper, an empty
 * text included ("not strict JSON at byte N" in the error record, with the
 * offset where the text went wrong); ZARNEL_ERR_ENCODING for ill-formed UTF-8
 * ("ill-formed UTF-8 at byte N", the first byte that cannot stand where it
 * does); ZARNEL_ERR_NOMEM; ZARNEL_ERR_ARGUMENT for null data with len > 0 or
 * a text longer than ZARNEL_MAX_TEXT_LENGTH; ZARNEL_ERR_ABORTED when an
 * internal check fails. Thread-safe. */
ZARNEL_API zarnel_document *zarnel_parse_json(const char *data, size_t len, int *status);

/* MARK: - JSON tapes */

/* Record types of a JSON tape. */
typedef enum zarnel_tape_type {
    ZARNEL_TAPE_HEAD = 0,   /* record 0 only; start and length 0 */
    ZARNEL_TAPE_NULL = 1,   /* start: offset of the word; length 4 */
    ZARNEL_TAPE_TRUE = 2,   /* start: offset of the word; length 4 */
    ZARNEL_TAPE_FALSE = 3,  /* start: offset of the word; length 5 */
    ZARNEL_TAPE_INT = 4,    /* a number without fraction or exponent: its offset and length */
    ZARNEL_TAPE_FLOAT = 5,  /* a number with a fraction or an exponent: its offset and length */
    ZARNEL_TAPE_STRING = 6, /* offset after the opening quote; bytes up to the closing one, escapes raw */
    ZARNEL_TAPE_ARRAY = 7,  /* start: index of the matching close record; length 0 */
    ZARNEL_TAPE_OBJECT = 8, /* start: index of the matching close record; length 0 */
    ZARNEL_TAPE_END = 9,    /* start: index of the matching open record; length 0 */
    ZARNEL_TAPE_NUMBER = 10 /* a number recorded unchecked by the lenient parse: offset and length */
} zarnel_tape_type;

/* A JSON text as flat records in document order: the head, then one record
 * per scalar, per opening and per closing bracket; in an object keys (string
 * records) and values alternate. An open record and its close record point
 * at each other. The record is the caller's; the library fills it and
 * zarnel_tape_free releases what it holds. Offsets point into `text`, the
 * caller's buffer, which must outlive every use of the tape. */
typedef struct zarnel_tape {
    uint64_t count;          /* records, record 0 included */
    uint8_t *types;          /* the type of each record (zarnel_tape_type); null in word form until zarnel_tape_columns */
    uint32_t *starts;        /* the start of each record; null as types */
    uint32_t *lens;          /* the length of each record; null as types */
    uint64_t *words;         /* word form: type in bits 0-7, length in 8-31, start in 32-63; else null */
    uint32_t columns_ready;  /* 1 once the three columns hold the records */
    uint32_t fused;          /* 1 when recorded in word form: the columns wait for zarnel_tape_columns */
    uint64_t has_big;        /* set by zarnel_tape_convert on an integer beyond int64_t */
    const char *text;        /* the JSON text the records point into */
    uint64_t text_len;       /* its length */
    void *block;             /* the one allocation behind the columns and words */
} zarnel_tape;

/* Records text[0, len), which must be strict JSON (RFC 8259, UTF-8), into
 * *tape as columns. The record is cleared first (its previous block is not
 * freed: free a filled tape before parsing into it again). Nesting is limited
 * to 256 collections. Returns ZARNEL_OK; ZARNEL_ERR_PARSE (not strict JSON,
 * an empty text included), ZARNEL_ERR_ENCODING (ill-formed UTF-8),
 * ZARNEL_ERR_NOMEM, or ZARNEL_ERR_ARGUMENT (null tape, null text with
 * len > 0, text longer than ZARNEL_MAX_TEXT_LENGTH); on failure the record is
 * left cleared and the reason, with the byte offset, is in the thread's error
 * record. Thread-safe: the tape is the caller's. */
ZARNEL_API int zarnel_parse_json_tape(const char *data, size_t len, zarnel_tape *tape);

/* Records text[0, len) into *tape in word form, checking less than
 * zarnel_parse_json_tape: numbers are recorded as runs of number bytes
 * (ZARNEL_TAPE_NUMBER) without their grammar, and a top-level text that is no
 * container, string or literal is recorded whole as one number record. The
 * structure, strings and literals are checked as strictly. Text holding a
 * byte outside printable ASCII, tab, LF and CR is parsed by
 * zarnel_parse_json_tape instead. Statuses as zarnel_parse_json_tape. */
ZARNEL_API int zarnel_parse_json_tape_lenient(const char *data, size_t len, zarnel_tape *tape);

/* Fills the columns of a word-form tape from its words (once; later calls do
 * nothing), growing the tape's block for them. Call it before sharing such a
 * tape between threads. Returns 0, or ZARNEL_ERR_NOMEM (the tape is left in
 * word form, its columns null). */
ZARNEL_API int zarnel_tape_columns(zarnel_tape *tape);

/* Frees what the tape holds and clears every field; null is ignored. */
ZARNEL_API void zarnel_tape_free(zarnel_tape *tape);

/* Converts the number records (ZARNEL_TAPE_INT, _FLOAT, _NUMBER) among
 * records [from, to): an integer that fits int64_t goes to ivals[i], any
 * other number to dvals[i] as the correctly rounded double (entry i belongs
 * to record i; either array may be null, and then those numbers are skipped;
 * when ivals is null, integers are skipped too). An integer beyond int64_t
 * sets has_big. Derives the columns of a word-form tape first. Returns the
 * number of number records in the range, or -1: a null tape, a range outside
 * the tape (with ZARNEL_ERR_ARGUMENT in the thread's error record), a record
 * that is no JSON number or lies outside the text. Not thread-safe on a
 * word-form tape whose columns are not yet derived. */
ZARNEL_API int64_t zarnel_tape_convert(zarnel_tape *tape, uint64_t from, uint64_t to, int64_t *ivals,
                                       double *dvals);

/* MARK: - JSON structural indexing */

/* The masks of one 64-byte block of JSON text; bit i is byte 64 * block + i,
 * bits past the end of the text are 0. */
typedef struct zrn_json_block_masks {
    uint64_t quotes;      /* double quotes, escaped or not */
    uint64_t backslashes; /* backslashes */
    uint64_t operators;   /* , : [ ] { } */
    uint64_t controls;    /* bytes below 0x20 */
    uint64_t structural;  /* operators outside strings and the opening quote of every string */
} zrn_json_block_masks;

/* Flags or-ed into the caller's byte by the indexers (never cleared). */
enum {
    ZRN_JSON_FLAG_CONTROL_IN_STRING = 0x01, /* a byte below 0x20 lies inside a string */
    ZRN_JSON_FLAG_BACKSLASH = 0x02          /* the text holds a backslash */
};

/* Writes the offsets of the structural bytes of data[0, len) in increasing
 * order to positions (room for len entries suffices) and their number to
 * *count, or-s the flags into *flags; true when the text ends outside every
 * string. Escapes, numbers and the order of tokens are not checked. Portable
 * code on every processor. Thread-safe. */
ZARNEL_API bool zrn_json_stage1_scalar(const char *data, size_t len, uint32_t *positions, size_t *count,
                                       uint8_t *flags);

/* The same, writing one zrn_json_block_masks per 64-byte block (room for
 * (len + 63) / 64 records) and their number to *count. */
ZARNEL_API bool zrn_json_stage1_masks_scalar(const char *data, size_t len, zrn_json_block_masks *blocks,
                                             size_t *count, uint8_t *flags);

/* MARK: - CBOR */

/* Callbacks that receive one decoded CBOR item depth first. Each returns
 * non-zero to go on and 0 to stop the decode with ZARNEL_ERR_NOMEM. tags is
 * the chain of semantic tags before the item, as their decimal numbers,
 * outermost first, separated by single spaces (not zero-terminated; null
 * with tags_len 0 when there is none). is_key is 1 for a map key. Texts with
 * in_place 0 lie in a buffer valid only during the call. */
typedef struct zrn_cbor_sink {
    void *user; /* passed first to every callback */
    /* false, true, null, undefined, simple(n), and integer map keys as their
     * decimal text; tag_id is the zarnel_tag_id the text reads as. */
    int (*on_text)(void *user, const char *text, uint32_t len, unsigned tag_id, int is_key, const char *tags,
                   uint32_t tags_len);
    /* An integer: -(high * 2^64 + magnitude) when negative, else magnitude;
     * high is 1 only for -2^64. */
    int (*on_int)(void *user, int negative, uint64_t magnitude, unsigned high, const char *tags,
                  uint32_t tags_len);
    /* A half, single or double float. */
    int (*on_float)(void *user, double value, int is_key, const char *tags, uint32_t tags_len);
    /* A text string (well-formed UTF-8). */
    int (*on_str)(void *user, const char *bytes, uint32_t len, int in_place, int is_key, const char *tags,
                  uint32_t tags_len);
    /* A byte string. */
    int (*on_bytes)(void *user, const char *bytes, uint32_t len, int in_place, int is_key, const char *tags,
                    uint32_t tags_len);
    /* An array or map opens; count counts a map's keys and values, and is
     * UINT64_MAX for an indefinite length. */
    int (*on_open)(void *user, int is_map, uint64_t count, const char *tags, uint32_t tags_len);
    /* The innermost open array or map ends. */
    int (*on_close)(void *user, int is_map);
} zrn_cbor_sink;

/* Decodes one well-formed CBOR item of data[0, len) into sink. With strict 1,
 * map keys must be text strings or simple values and every argument must use
 * its shortest head. With end_pos null the item must fill the buffer; else
 * bytes may follow and *end_pos receives the offset after the item. Returns
 * ZARNEL_OK, ZARNEL_ERR_PARSE (malformed), ZARNEL_ERR_NOMEM (a callback
 * stopped, or memory), ZARNEL_ERR_DEPTH (over 1000 open containers),
 * ZARNEL_ERR_ENCODING (a text string not UTF-8) or ZARNEL_ERR_ARGUMENT (null
 * sink, strict above 1, len above ZARNEL_MAX_TEXT_LENGTH). Thread-safe. */
ZARNEL_API int zrn_cbor_decode_gen(const char *data, size_t len, int strict, size_t *end_pos,
                                   const zrn_cbor_sink *sink);

/* A CBOR item as a document of one root, which refers to data until freed:
 * arrays and maps become flow collections, integers and floats plain int and
 * float scalars, text strings double-quoted strings, byte strings !!binary
 * scalars of their base64 text, tags the node's tag text ("1 2" for the tags
 * 1 and 2, a byte string's then replacing !!binary). Null on failure, with
 * the status of zrn_cbor_decode_gen in *status. */
ZARNEL_API zarnel_document *zarnel_cbor_decode(const char *data, size_t len, int strict, int *status);

/* Receives the document of item index of a CBOR sequence, which it then
 * owns; non-zero stops the sequence. */
typedef int (*zarnel_cbor_item_callback)(void *user, zarnel_document *doc, size_t index);

/* Decodes the items of a CBOR sequence one by one into documents handed to
 * callback. Returns the number handed over and not stopping; *status is
 * ZARNEL_OK, ZARNEL_ERR_PARSE for a bad item (its index and offset in the
 * message), ZARNEL_ERR_NOMEM or ZARNEL_ERR_ARGUMENT. */
ZARNEL_API size_t zarnel_cbor_decode_sequence(const char *data, size_t len, int strict,
                                              zarnel_cbor_item_callback callback, void *user, int *status);

/* A node store under construction (internal). */
struct zrn_dom_builder;

/* Decodes one CBOR item into the store of builder where it stands; data must
 * lie in the store's source, and the item's nesting in what the store has
 * left. end_pos as zrn_cbor_decode_gen. Returns its statuses. */
ZARNEL_API int zrn_cbor_decode_dom_sink(struct zrn_dom_builder *builder, const char *data, size_t len, int strict,
                                        size_t *end_pos);

/* Bits of the encoders' flags; all off by default. */
/* Map pairs in bytewise order of their keys' encodings (deterministic CBOR). */
#define ZARNEL_CBOR_SORT_KEYS 2u

/* Writes the only document of doc as one CBOR item into buf when cap holds
 * it, else writes nothing. Returns the item's size either way (buf may be
 * null to measure); 0 on failure: an alias, a tag other than decimal numbers
 * or !!binary, a number text that is not a number, a duplicate map key, a
 * stream of other than one document (zarnel_last_error says which). */
ZARNEL_API size_t zarnel_cbor_encode_into(zarnel_document *doc, unsigned flags, uint8_t *buf, size_t cap);

/* The only document of doc as CBOR in a new buffer (free it with
 * zarnel_free), its size in *out_len when non-null; null on failure. */
ZARNEL_API uint8_t *zarnel_cbor_encode(zarnel_document *doc, unsigned flags, size_t *out_len);

/* Every document of docs[0, count), in order, as a CBOR sequence (one item
 * per document of each stream) into buf when cap holds it all; returns the
 * size either way, 0 on failure or for count 0. */
ZARNEL_API size_t zarnel_cbor_encode_sequence_into(zarnel_document *const *docs, size_t count, unsigned flags,
                                                   uint8_t *buf, size_t cap);

/* The same sequence in a new buffer (free it with zarnel_free); null on failure. */
ZARNEL_API uint8_t *zarnel_cbor_encode_sequence(zarnel_document *const *docs, size_t count, unsigned flags,
                                                size_t *out_len);

/* MARK: - Extraction: value records */

/* Kinds of value records (zarnel_value.kind). */
typedef enum zarnel_value_kind {
    ZARNEL_VALUE_DOCUMENT = 0,  /* start of a document; no text */
    ZARNEL_VALUE_NULL = 1,      /* a scalar tagged !!null */
    ZARNEL_VALUE_BOOL = 2,      /* a scalar tagged !!bool; flag holds its value */
    ZARNEL_VALUE_INT = 3,       /* a !!int scalar that converts; number holds it */
    ZARNEL_VALUE_FLOAT = 4,     /* a !!float scalar that converts; number holds the double's bits */
    ZARNEL_VALUE_STRING = 5,    /* any other scalar */
    ZARNEL_VALUE_TIMESTAMP = 6, /* a scalar tagged !!timestamp */
    ZARNEL_VALUE_SEQ_START = 7, /* start of a sequence; no text */
    ZARNEL_VALUE_MAP_START = 8, /* start of a mapping; no text */
    ZARNEL_VALUE_END = 9,       /* end of the innermost open collection; no text */
    ZARNEL_VALUE_ALIAS = 10,    /* an alias; its name as text */
    ZARNEL_VALUE_ANCHOR = 11    /* the anchor of the node whose record follows; its name as text */
} zarnel_value_kind;

/* One value record, in document order. Texts lie in a string buffer, each
 * followed by a NUL; a record without text has str_off and str_len 0. */
typedef struct zarnel_value {
    uint8_t kind;     /* zarnel_value_kind */
    uint8_t tag;      /* tag id of scalars and collection starts; 0 otherwise */
    uint8_t is_key;   /* 1 for the 1st, 3rd, ... child of a collection (keys of a mapping) */
    uint8_t flag;     /* booleans: the value; other scalars: 1 when written plain */
    uint32_t str_off; /* offset of the text in the string buffer */
    uint32_t str_len; /* its length without the NUL */
    int64_t number;   /* INT: the integer; FLOAT: the double's bits; else 0 */
} zarnel_value;

/* The same records as parallel columns: element i of each is a field of
 * record i. The columns share one allocation that begins with numbers. */
typedef struct zarnel_value_columns {
    uint64_t count;       /* number of records */
    uint64_t strings_len; /* bytes used in strings, NULs included */
    int64_t *numbers;
    uint32_t *str_offs;
    uint32_t *str_lens;
    uint8_t *kinds;
    uint8_t *tags;
    uint8_t *is_key;
    uint8_t *flags;
    char *strings;
} zarnel_value_columns;

/* MARK: - Extraction: value drains */

/* Reads the YAML or JSON text data[0, len) (UTF-8, -16 or -32, prepared as
 * zarnel_parse prepares it) into value records in document order, every text
 * copied into one string buffer. A text that is one strict JSON value is read
 * as JSON, any other as YAML. schema 1 (ZARNEL_SCHEMA_COMPAT11) reads by the
 * YAML 1.1 schema, any other value by the YAML 1.2 core schema. On success
 * *values (null when there are no records), *count, *strings (never null) and
 * *strings_len (bytes used, NULs included) are the caller's, released with
 * zarnel_value_free. Returns ZARNEL_OK; ZARNEL_ERR_ARGUMENT (a null out
 * pointer, null data with len > 0, a text over the length limit, texts past
 * 4 GiB); ZARNEL_ERR_PARSE, ZARNEL_ERR_DEPTH, ZARNEL_ERR_ENCODING or
 * ZARNEL_ERR_NOMEM with the reason in the thread's error record; the outputs
 * are cleared first and hold nothing on failure. Thread-safe. */
ZARNEL_API int zarnel_value_drain(const char *data, size_t len, int schema, zarnel_value **values, size_t *count,
                                  char **strings, size_t *strings_len);

/* Releases the records and the string buffer of zarnel_value_drain; either may be null. */
ZARNEL_API void zarnel_value_free(zarnel_value *values, char *strings);

/* zarnel_value_drain with the records split into the columns of *columns,
 * which is zeroed first. With no records the columns are null and strings is
 * still set. Release with zarnel_value_free_columns. Statuses as zarnel_value_drain. */
ZARNEL_API int zarnel_value_drain_columns(const char *data, size_t len, int schema, zarnel_value_columns *columns);

/* Releases what *columns holds and zeroes it; null is ignored. */
ZARNEL_API void zarnel_value_free_columns(zarnel_value_columns *columns);

/* MARK: - Extraction: visitors */

/* Callbacks of the visitors, each optional (null skips the event). Each gets
 * the caller's user pointer first and answers 0 to go on; any other answer
 * stops the visit. Texts are not NUL-terminated and are valid only during
 * the call. */
typedef struct zarnel_visitor {
    /* a !!null scalar; JSON null */
    int (*on_null)(void *user);
    /* a !!bool scalar; JSON true and false */
    int (*on_bool)(void *user, int value);
    /* a !!int scalar that fits int64_t; a JSON integer that does */
    int (*on_int)(void *user, int64_t value);
    /* a !!float scalar; a JSON fraction, exponent or integer beyond int64_t */
    int (*on_float)(void *user, double value);
    /* every other scalar; a key when on_key is null or does not apply */
    int (*on_string)(void *user, const char *text, size_t len);
    int (*on_seq_start)(void *user);
    int (*on_seq_end)(void *user);
    int (*on_map_start)(void *user);
    int (*on_map_end)(void *user);
    /* a mapping key (which keys, each visitor says) */
    int (*on_key)(void *user, const char *text, size_t len);
    /* the start of each document (zarnel_visit only) */
    int (*on_document)(void *user);
    /* the anchor name of the node whose callbacks follow */
    int (*on_anchor)(void *user, const char *name, size_t len);
    /* an alias by its name; its target is not visited */
    int (*on_alias)(void *user, const char *name, size_t len);
} zarnel_visitor;

/* Reads data[0, len) as zarnel_value_drain does and calls back for each
 * record; a string key of a mapping goes to on_key when set, any other key to
 * the callback of its kind. Returns ZARNEL_OK, ZARNEL_ERR_ABORTED when a
 * callback stopped the visit, ZARNEL_ERR_ARGUMENT (null visitor, null data
 * with len > 0) or the statuses of zarnel_value_drain. Thread-safe. */
ZARNEL_API int zarnel_visit(const char *data, size_t len, int schema, const zarnel_visitor *visitor, void *user);

/* Calls back while reading the strict JSON text data[0, len) (UTF-8), nesting
 * at most 1000 deep, without building anything; keys go to on_key when set,
 * else to on_string. Returns ZARNEL_OK; ZARNEL_ERR_PARSE for a text that is
 * not one JSON value (the valid prefix has been called back);
 * ZARNEL_ERR_ENCODING for ill-formed UTF-8 (nothing called back);
 * ZARNEL_ERR_ABORTED; ZARNEL_ERR_NOMEM; ZARNEL_ERR_ARGUMENT. Thread-safe. */
ZARNEL_API int zarnel_visit_json(const char *data, size_t len, const zarnel_visitor *visitor, void *user);

/* Calls back for the subtree of node in a document whose nodes exist; every
 * scalar key goes to on_key when set, whatever its tag. Aliases are not
 * followed. Reads without the document's lock: nothing may edit the document
 * meanwhile. Returns ZARNEL_OK; ZARNEL_ERR_ABORTED (a callback stopped, or a
 * broken link); ZARNEL_ERR_ARGUMENT (null node or visitor, a document without
 * nodes). */
ZARNEL_API int zarnel_visit_node(const zarnel_node *node, const zarnel_visitor *visitor, void *user);

/* MARK: - Extraction: plans */

/* Kinds of plan columns. */
typedef enum zarnel_plan_kind {
    ZARNEL_PLAN_INT = 0,   /* int64_t cells: !!int values, JSON integers that fit */
    ZARNEL_PLAN_FLOAT = 1, /* double cells: !!int and !!float values, JSON numbers */
    ZARNEL_PLAN_STR = 2,   /* text cells: any scalar but a null */
    ZARNEL_PLAN_BOOL = 3   /* int64_t cells, 1 or 0: !!bool values, JSON true and false */
} zarnel_plan_kind;

/* A compiled plan: which record collection to take and which keys of each
 * record become columns. Immutable; may be used from several threads. */
typedef struct zarnel_plan zarnel_plan;

/* Typed columns, one row per record; cells without a value are marked null. */
typedef struct zarnel_plan_result zarnel_plan_result;

/* A text cell of a document walk: a view into the document. */
typedef struct zarnel_plan_str {
    const char *ptr;
    uint64_t len;
} zarnel_plan_str;

/* Compiles the plan described by the JSON object json[0, len):
 * {"kind": "seq" | "map", "path": "key" | ["key", ...] (optional),
 *  "children": [{"name": "key", "kind": "int" | "float" | "str" | "bool"}, ...]}.
 * Null on failure, with *status (may be null): ZARNEL_ERR_ARGUMENT (another
 * form), ZARNEL_ERR_PARSE or ZARNEL_ERR_ENCODING (not strict JSON),
 * ZARNEL_ERR_NOMEM. Release with zarnel_plan_free. */
ZARNEL_API zarnel_plan *zarnel_plan_compile(const char *json, size_t len, int *status);

/* Releases a plan; null is ignored. */
ZARNEL_API void zarnel_plan_free(zarnel_plan *plan);

/* Number of columns of the plan; 0 for null. */
ZARNEL_API size_t zarnel_plan_column_count(const zarnel_plan *plan);

/* Applies the plan to the JSON tape: the path from the root object (or the
 * root array without a path) leads to the collection whose object members are
 * the rows. String cells are offsets into the tape's text, escapes undecoded.
 * Derives the columns of a word-form tape first, so such a tape must not be
 * walked from two threads before its columns exist. Null on failure, with
 * *status: ZARNEL_ERR_ARGUMENT (null tape or plan, a tape without a value),
 * ZARNEL_ERR_PARSE (the root or the path does not fit), ZARNEL_ERR_NOMEM. */
ZARNEL_API zarnel_plan_result *zarnel_tape_plan_walk(zarnel_tape *tape, const zarnel_plan *plan, int *status);

/* Applies the plan to the first document, building its nodes if needed;
 * aliases are followed. String cells point into the document and live as long
 * as it. Null on failure, with *status: ZARNEL_ERR_ARGUMENT (null document or
 * plan, no document, nodes that cannot be built), ZARNEL_ERR_PARSE (the root
 * or the path does not fit), ZARNEL_ERR_NOMEM. */
ZARNEL_API zarnel_plan_result *zarnel_document_plan_walk(zarnel_document *doc, const zarnel_plan *plan,
                                                         int *status);

/* Number of rows; 0 for null. */
ZARNEL_API uint64_t zarnel_plan_result_rows(const zarnel_plan_result *result);

/* Kind of a column (zarnel_plan_kind), or -1 for a null result or a column out of range. */
ZARNEL_API int zarnel_plan_result_kind(const zarnel_plan_result *result, size_t column);

/* Cells of an int or bool column, one per row; null for other columns. */
ZARNEL_API const int64_t *zarnel_plan_result_ints(const zarnel_plan_result *result, size_t column);

/* Cells of a float column; null for other columns. */
ZARNEL_API const double *zarnel_plan_result_floats(const zarnel_plan_result *result, size_t column);

/* Null marks of any column: 1 where the cell holds no value. */
ZARNEL_API const uint8_t *zarnel_plan_result_nulls(const zarnel_plan_result *result, size_t column);

/* Text cells of a string column of a document walk; null otherwise. */
ZARNEL_API const zarnel_plan_str *zarnel_plan_result_strs(const zarnel_plan_result *result, size_t column);

/* Text offsets into the tape's text of a string column of a tape walk; null otherwise. */
ZARNEL_API const uint32_t *zarnel_plan_result_str_offs(const zarnel_plan_result *result, size_t column);

/* Text lengths of a string column of a tape walk; null otherwise. */
ZARNEL_API const uint32_t *zarnel_plan_result_str_lens(const zarnel_plan_result *result, size_t column);

/* Releases a result; null is ignored. */
ZARNEL_API void zarnel_plan_result_free(zarnel_plan_result *result);

/* MARK: - Extraction: schema descriptors */

/* Interface version of the descriptor layout; zarnel_schema_load refuses any other. */
#define ZARNEL_DESCRIPTOR_ABI 1u

/* Row types of zarnel_descriptor_node.row_type. */
#define ZARNEL_ROW_SCALAR 0u   /* a column: every matching scalar appends one cell */
#define ZARNEL_ROW_SEQUENCE 1u /* a sequence; child is the row of every item */
#define ZARNEL_ROW_MAPPING 2u  /* a mapping; its members are rows child .. child + member_count - 1 */
#define ZARNEL_ROW_CAPTURE 3u  /* any node: appends a zarnel_capture_cell */

/* Cell kinds of a scalar row (zarnel_descriptor_node.column_type). */
#define ZARNEL_CELL_TEXT 0u   /* zarnel_text_cell: where the scalar's text lies in the input */
#define ZARNEL_CELL_INT 1u    /* int64_t: an integer by the document's schema, or a JSON number truncated toward zero */
#define ZARNEL_CELL_DOUBLE 2u /* double: a JSON number, or an integer by the document's schema */
#define ZARNEL_CELL_BOOL 3u   /* uint8_t: 1 for a true word (y, yes, on, true in any case) or a non-zero integer, else 0 */
#define ZARNEL_CELL_COUNT 4u  /* no cells: only used grows, counting the occurrences */
#define ZARNEL_CELL_VALUE 5u  /* zarnel_value: the value walk's record of the node, str_off counted from the input's start */

/* Bits of zarnel_descriptor_node.flags. */
#define ZARNEL_ROW_REQUIRED 1u   /* a named row must receive at least one cell, else ZARNEL_ERR_MISSING */
#define ZARNEL_ROW_FIRST_ONLY 2u /* within one mapping, only the first key selecting the row is used */

/* Offset of a cell whose text is not a run of the input (decoded escapes,
 * folded lines, a transcoded input): its bytes exist only in the parse. */
#define ZARNEL_CELL_NO_OFFSET 0xFFFFFFFFu

/* One row of a descriptor; row 0 describes the document's root. */
typedef struct zarnel_descriptor_node {
    const char *name;      /* key selecting a member row of a mapping; null for the root and items */
    uint8_t row_type;      /* ZARNEL_ROW_* */
    uint8_t column_type;   /* ZARNEL_CELL_* of a scalar row */
    uint8_t flags;         /* ZARNEL_ROW_REQUIRED, ZARNEL_ROW_FIRST_ONLY */
    uint32_t child;        /* sequence: the item row; mapping: the first member row */
    uint32_t member_count; /* mapping: number of member rows */
    uint32_t reserved;     /* must be 0 */
} zarnel_descriptor_node;

/* The caller's output for one row: cells of the row's kind. */
typedef struct zarnel_column {
    void *cells;       /* buffer of capacity cells; may be null when capacity is 0 */
    uint32_t capacity; /* cells the buffer holds */
    uint32_t used;     /* cells written; the load sets it to 0 first */
} zarnel_column;

/* Cell of ZARNEL_CELL_TEXT: offset (ZARNEL_CELL_NO_OFFSET when not in the input) and length. */
typedef struct zarnel_text_cell {
    uint32_t offset;
    uint32_t length;
    uint64_t zero;
} zarnel_text_cell;

/* Cell of a capture row: a scalar's or alias's text as offset, length, offset
 * again and 0; all 0 for a collection. */
typedef struct zarnel_capture_cell {
    uint32_t offset;
    uint32_t length;
    uint32_t offset_again;
    uint32_t zero;
} zarnel_capture_cell;

/* Loads the first document of data[0, len) into columns, one per descriptor
 * row, along the rows (schema 1: YAML 1.1, else 1.2 core). A node of another
 * shape than its row gives that row nothing; the walk goes on. ZARNEL_ERR_ARGUMENT
 * for bad pointers, abi or rows; ZARNEL_ERR_PARSE for a text without a document
 * or a number cell's text that is no number or does not fit (the message names
 * the row); ZARNEL_ERR_MISSING for the first required named row without a cell;
 * ZARNEL_ERR_NOMEM, also for a full column; the parse's statuses otherwise. */
ZARNEL_API int zarnel_schema_load(const char *data, size_t len, int schema, const zarnel_descriptor_node *nodes,
                                  size_t node_count, uint32_t abi, zarnel_column *columns);

/* MARK: - Extraction: Marshal */

/* Writes data[0, len) as Ruby Marshal 4.8 data into a new buffer (*out,
 * *out_len; release with zarnel_marshal_free): the first document (nil for
 * none) when first_only is 1, an array of all when 0; schema 1: YAML 1.1.
 * ZARNEL_ERR_UNSUPPORTED for merge keys, timestamps, binary scalars and
 * unresolvable aliases (use the value walk then); ZARNEL_ERR_ARGUMENT,
 * ZARNEL_ERR_NOMEM, the parse's statuses; ZARNEL_ERR_ABORTED when the written
 * length differs from the measured one. */
ZARNEL_API int zarnel_marshal(const char *data, size_t len, int schema, int first_only, char **out,
                              size_t *out_len);

/* Writes the subtree of node in the Ruby Marshal format, as zarnel_marshal
 * does; an alias to a node outside the subtree, and any node carrying a tag,
 * give ZARNEL_ERR_UNSUPPORTED. ZARNEL_ERR_ARGUMENT for null pointers. */
ZARNEL_API int zarnel_marshal_node(const zarnel_node *node, char **out, size_t *out_len);

/* Releases a buffer of zarnel_marshal or zarnel_marshal_node; null is allowed. */
ZARNEL_API void zarnel_marshal_free(char *buffer);

#ifdef __cplusplus
}
#endif

#endif /* VOZAREZAZ_H */
