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

/* Kinds of document nodes. */
typedef enum zarnel_node_kind {
    ZARNEL_NODE_SCALAR = 0,   /* a text value */
    ZARNEL_NODE_SEQUENCE = 1, /* an ordered list of nodes */
    ZARNEL_NODE_MAPPING = 2,  /* key-value pairs */
    ZARNEL_NODE_ALIAS = 3     /* a reference to an anchored node */
} zarnel_node_kind;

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
    ZARNEL_SCHEMA_COMPAT11 = 1 /* YAML 1.1 compatibility: yes/no/on/off, octal, sexagesimal, timestamps */
} zarnel_schema;

/* Full URI of a standard tag id (0-10), or null for ZARNEL_TAG_NONE and above. */
ZARNEL_API const char *zarnel_tag_uri(unsigned tag_id);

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

#ifdef __cplusplus
}
#endif

#endif /* VOZAREZAZ_H */
