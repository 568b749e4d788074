/*
 * Ties four kinds of libcurl handle to unique_ptr types, so that each is released by its matching
 * libcurl call when its owner goes away.
 */
#pragma once

#include <curl/curl.h>

#include <memory>

namespace brackenfold {

struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct CurlEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
// Frees every node from the given one on, so the owner must hold the head of the list.
struct CurlSlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

using UniqueCurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;
using UniqueCurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using UniqueCurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;
using UniqueCurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

} // namespace brackenfold
